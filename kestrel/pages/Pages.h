#pragma once

class QProgressBar;
class QWidget;

// Registers the pages of this folder with the wizard (ParamPage.h).
void RegisterKestrelPages();

// A thin moving bar that shows work under way (hidden at first).
QProgressBar* NewBusyBar(QWidget* Parent);
