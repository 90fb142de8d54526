/*
 * Writes the port number for the chosen program, splits its argument text and starts it detached.
 * Text is converted between the local 8-bit encoding and QString on the way.
 */
#include "launcher/Avvio.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <fstream>

namespace launcher {

bool ScriviFilePorta(const std::string& percorso, int32_t numero) {
  std::ofstream f(percorso, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  // Gives " 3 " for 3 and "-5 " for -5. Negation is done in 64 bits because the lowest int32_t has
  // no positive counterpart.
  f << (numero < 0 ? "-" : " ") << (numero < 0 ? -static_cast<int64_t>(numero) : numero) << " \r\n";
  // Flushed here so that a failed write shows in the result.
  return static_cast<bool>(f.flush());
}

std::vector<std::string> DividiArgomenti(const std::string& argomenti) {
  std::vector<std::string> lista;
  for (const QString& a : QProcess::splitCommand(QString::fromLocal8Bit(argomenti.c_str())))
    lista.push_back(a.toLocal8Bit().toStdString());
  return lista;
}

bool AvviaProgramma(const std::string& programma, const std::vector<std::string>& argomenti, int64_t* pid) {
  QStringList lista;
  for (const auto& a : argomenti) lista << QString::fromLocal8Bit(a.c_str());
  const QString percorso = QString::fromLocal8Bit(programma.c_str());
  qint64 id = 0;
  const bool ok = QProcess::startDetached(percorso, lista, QFileInfo(percorso).absolutePath(), &id);
  if (pid) *pid = ok ? id : 0;
  return ok;
}

}  // namespace launcher
