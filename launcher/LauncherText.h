#pragma once
// Text helpers the launcher's readers share: key lines, numbers as the
// settings files write them, and files named relative to the launcher's
// folder.
#include <cstdint>
#include <string>

namespace launcher {

// The line, upper-cased (ASCII), for the key comparison; not trimmed, so a
// blank around a key keeps it from being recognised.
std::string Maiuscolo(std::string s);

// A whole number as the runtime converts it (blanks around, a sign, a
// fraction rounded) within [minimo, massimo]; false otherwise.
bool NumeroInIntervallo(const std::string& testo, long long minimo, long long massimo, long long& valore);

// The launcher's folder, "/" and the name as written. Empty when the name
// climbs out of the folder ("..") or names nothing.
std::string PercorsoInCartella(const std::string& cartella, const std::string& nome);

// The path when the file exists (PercorsoInCartella), else "{NULL}".
std::string FileSeEsiste(const std::string& cartella, const std::string& nome);

}  // namespace launcher
