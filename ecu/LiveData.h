#pragma once
// Live-data post-processing of decoded blocks and the recording of samples
// while the data logger records. The decoder runs these steps itself; the
// globals here are what the live pages and the logger read.
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"

namespace ModBlck {

// The latest block 1 as the live pages show it: a copy of the last decoded
// block 1 with values 33, 35, 36, 38, 39 and 48 smoothed. Seeded from
// BlocchiEcu[1] at start-up (with the smoothing constants).
inline BloccoEcu Blocco1Precedente;

// The smoothed readings: one and the same array as Blocco1Precedente.Valori.
inline std::vector<int32_t>& ValoriFiltrati() { return Blocco1Precedente.Valori; }

// Smoothing constants of the lambda and pressure readings, 1 to 10 (10 passes
// each reading through). Read from the configuration INI at start-up.
inline int32_t KLambda = 10;
inline int32_t KPressione = 10;

// Offset added to every non-zero injection time of block 1 (configuration
// INI "[SommaTempoInj_usec]").
inline float SommaTempoIniezione = 0.0f;

// The block-specific steps after a decode, chosen by the block's Id (1, 3, 5
// and 12). Called by DecodificaBlocco; public for the tests.
void PostElaborazioneBlocco(BloccoEcu& blocco);

// Decodes an old answer (a saved log's) into a working copy: the per-block
// steps run, but neither the smoothing copy Blocco1Precedente nor a
// recording in progress sees it.
void DecodificaBloccoDaFile(const std::string& risposta, BloccoEcu& blocco);

}  // namespace ModBlck

// The data logger's recording state, written by the logger page (start and
// stop) and by the decoder (one sample per decoded block 1 and block 12).
namespace ModLogger {

inline constexpr int kUltimoCampione = 5000;  // rings hold indices 0..5000

// 0 idle, 1 recording, 2 recording stopped.
inline uint8_t StatoLogger = 0;

// The open recording file (bin/Logger.tmp); lines end with CR LF. Writes to a
// file that is not open are dropped, and the samples are still stored.
inline std::ofstream FileLogger;

// Start and end of the recording, whole milliseconds of the program clock.
inline std::array<double, 2> InizioRegistrazione{};

// Block-1 and block-12 records of each sample.
inline std::vector<BloccoEcu> CampioniRunMode;
inline std::vector<BloccoEcu> CampioniRunModeObd;

// Index of the next sample to store, and whether two samples exist.
inline int32_t IndiceRunMode = 0;
inline int16_t RunModeCompleto = 0;

// Draws the newest stretch of the live plot. The logger page installs it and
// draws only while it is the visible page; empty in programs without pages.
inline std::function<void()> DrawLineeRunMode;

// Clock of the samples in microseconds. Tests replace it; the default is the
// program's monotonic clock.
inline std::function<double()> OrologioMicrosecondi;

// Stores one sample (copies of the two records, the trims in percent), appends
// its three lines to the recording file and advances the ring.
void RegistraCampione(const BloccoEcu& blocco1, const BloccoEcu& blocco12, bool daBlocco1);

}  // namespace ModLogger
