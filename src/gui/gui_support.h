// QtGui services for the headless command line: a QGuiApplication on the offscreen
// platform, made once before the engine asks for fonts or image decoding.
#pragma once

// Makes sure a QGuiApplication exists (offscreen unless QT_QPA_PLATFORM says else).
void EnsureGuiApplication();

// Keeps Qt's own diagnostics (a missing runtime folder, font and platform notes) off
// standard error for the rest of the process: the command line reports in its own words.
void SilenceQtMessages();
