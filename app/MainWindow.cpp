/*
 * The main window with its title set; the destructor is defaulted out of line.
 */
#include "MainWindow.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tessmar"));
}

MainWindow::~MainWindow() = default;
