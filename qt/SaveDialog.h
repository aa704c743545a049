// The save-file dialog of Save log on QFileDialog. The dialog itself never asks about
// overwriting: the program asks its own question.
#pragma once

#include <QString>
#include <string>

#include "platform/WindowHost.h"

class QWidget;

namespace qthost {

// "Text (*.txt)|*.txt||" as Qt name filters ("Text (*.txt)").
QString QtNameFilters(const std::wstring& filter);

platform::SaveDialogOutcome RunSaveDialog(QWidget* parent,
                                          const platform::SaveDialogRequest& request,
                                          std::wstring& chosenPath);

}  // namespace qthost
