/*
 * Tracks the current main window; the latest one constructed takes over.
 */
#include "frame/mainwindow.h"

namespace {
MainWindow* gTheMainWindow = nullptr;
}

MainWindow* MainWindow::instance() { return gTheMainWindow; }

MainWindow::MainWindow() { gTheMainWindow = this; }

MainWindow::~MainWindow() {
    // If a newer window has registered, its pointer must stay.
    if (gTheMainWindow == this) gTheMainWindow = nullptr;
}
