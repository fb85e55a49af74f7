#pragma once
// TfmTaxOfficer ("НИ"): fiscalization with a new tax inspector password, the
// fiscalization parameters and the fiscal reports over dates or shifts.

#include "tesselbench/shell/PageEngine.h"

class TfmTaxOfficer : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmTaxOfficer(QWidget* Parent = nullptr);
};

// The warning before a fiscalization, asked through the program's dialogs
// when the model has the tax password lock: No ends the button silently, a
// lock that cannot be read is reported.
TStep ConfirmFiscalizationStep();

// The inputs of a fiscalization shared by the tax officer and country pages:
// the new password (NewPasswordTI, checked as a number), the registration
// number (RNM) and the taxpayer number (INN). The two numbers are digits only:
// a field that still shows "не задан" is refused before anything is sent.
std::vector<TStep> FiscalizationInputs(const QString& Password, const QString& Rnm,
                                       const char* RnmName, const QString& Inn,
                                       const char* InnName);

// "Параметры фискализации": the three inputs read back (an empty number
// shows as "не задан"). Hand code: no output conversion of the engine shows
// an empty value as a text of its own.
void ShowFiscalizationInputs(TEnginePage& Page, const QString& Password, const QString& Rnm,
                             const QString& Inn);

// A fiscalization: Steps, then the outcome read into "edtRegistrationNumber",
// "edtFreeRegistration", "edtSessionNumber" and "edtFiscalizationDate"; a
// failure empties the outputs but the number the user typed.
TButtonSpec FiscalizationButton(QString Name, const char* Caption, std::vector<TStep> Steps);
// "Параметры фискализации": Before, then the parameters of the registration
// "edtRegistrationNumber" read into the session and date and the inputs
// ("edtNewPassword", "edtRNM", "edtINN") shown.
TButtonSpec FiscalizationParamsButton(const char* Caption, std::vector<TStep> Before);
