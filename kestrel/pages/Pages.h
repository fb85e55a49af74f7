#pragma once
// Registers the pages of this folder with the wizard (ParamPage.h).
void RegisterKestrelPages();
