#pragma once
// Where the tests find the staged runtime tree (programs and data), and
// where they leave the screenshots the test command collects.
#include <QString>
#include <string>

class QWidget;

namespace kvrtest {

// KVR_STAGE as the test command sets it; "stage" below the working folder
// otherwise.
std::string CartellaStage();

// <stage>/../screenshots, made when missing.
QString CartellaFoto();

// Saves what the widget shows as <CartellaFoto()>/<nome>.png.
bool Fotografa(QWidget* w, const QString& nome);

}  // namespace kvrtest
