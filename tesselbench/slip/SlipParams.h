#pragma once
// What a slip page does with its parameter grid: builds it, keeps the page's
// stored list in step with it, copies it into driver properties and walks the
// page's slip format tables.
//
// The stored list follows the grid: after every edit, after "Значения по
// умолчанию" (which brings back the built-in defaults) and after values were
// loaded from the device tables, so that what the grid shows is what the
// parameter file keeps at exit.

#include <QString>
#include <QStringList>

#include "tesselbench/slip/SlipGrid.h"
#include "tesselbench/slip/SlipLayouts.h"

class IDriver;

class TSlipParams {
 public:
  explicit TSlipParams(TSlipPage Page);

  TSlipPage Page() const { return FPage; }
  TSlipGrid& Grid() { return FGrid; }
  const TSlipGrid& Grid() const { return FGrid; }

  // Builds the defaults; with Loaded the stored list is applied when it fits
  // the grid (Why then says what did not fit, and the grid keeps the
  // defaults and the list its text until the next edit); without, the list
  // takes the grid.
  bool Initialize(QStringList& Stored, bool Loaded, QString* Why = nullptr);
  // A cell was edited (SetValue already ran): the list takes the grid.
  void Edited(QStringList& Stored) const { Stored = FGrid.ToStored(); }
  // "Значения по умолчанию": the built-in defaults, stored.
  void RestoreDefaults(QStringList& Stored);

  // The grid's rows into their driver properties: main and extended rows of
  // a document page; width, length, orientation and SlipStringIntervals of
  // the configuration. A value that does not convert raises EUserError
  // before any property is set.
  void UpdateObject(IDriver& Driver) const;

  // "Загрузить из таблиц": reads the page's table fields (configuration:
  // table 10 fields 1..3, then table 11 rows) into the grid and stores it.
  // Fields or rows beyond what the grid holds are not read. A failing read
  // leaves its row; a failing GetTableStruct ends the walk with its code.
  int LoadFromTables(IDriver& Driver, QStringList& Stored);
  // "Записать в таблицы": the same walk writing; the first failing write
  // ends it with its code. Values are converted before anything is written.
  int WriteToTables(IDriver& Driver);

 private:
  TSlipPage FPage;
  TSlipGrid FGrid;
};

// SlipStringIntervals of the configuration grid: 199 characters, character k
// (from 1) with the code of interval k. Every interval must be a whole number
// 0..255 (one byte); anything else raises EUserError naming the row.
QString SlipStringIntervals(const TSlipGrid& Grid);
