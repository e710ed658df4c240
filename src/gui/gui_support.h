// QtGui services for the headless command line: a QGuiApplication on the offscreen
// platform, made once before the engine asks for fonts or image decoding.
#pragma once

// Makes sure a QGuiApplication exists (offscreen unless QT_QPA_PLATFORM says else).
void EnsureGuiApplication();
