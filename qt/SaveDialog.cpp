/*
 * Asks the user where to save a file, through Qt's file dialog. The request's filter string is
 * first rewritten in Qt's form, then the suggested name and folder are filled in. The path is
 * handed back only when the user accepts.
 */
#include "SaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace qthost {

QString QtNameFilters(const std::wstring& filter) {
    // Pairs of display text and pattern, separated by '|'; the pattern list uses ';'.
    const QStringList parts =
        QString::fromStdWString(filter).split(QLatin1Char('|'), Qt::KeepEmptyParts);
    QStringList filters;
    // "Text|*.txt;*.log||" splits into "Text", "*.txt;*.log" and two empty parts. The first pair
    // becomes "Text (*.txt *.log)"; the empty name then ends the list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses, so a name that has them is used unchanged.
        filters.append(parts[i].contains(QLatin1Char('('))
                           ? parts[i]
                           : QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return filters.join(QStringLiteral(";;"));
}

platform::SaveDialogOutcome RunSaveDialog(QWidget* parent,
                                          const platform::SaveDialogRequest& request,
                                          std::wstring& chosenPath) {
    const QString initial = QString::fromStdWString(request.initialName);
    // A name with a zero character cannot stand for a file.
    if (initial.contains(QChar(0))) return platform::SaveDialogOutcome::kInvalidFileName;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // An existing file is accepted without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(QString::fromStdWString(request.defaultExtension));
    const QString filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) dialog.setNameFilter(filters);
    if (!initial.isEmpty()) {
        const QFileInfo info(initial);
        // A bare name, or one in a folder that does not exist, leaves the dialog's own folder in
        // place.
        if (initial.contains(QLatin1Char('/')) && info.dir().exists()) {
            dialog.setDirectory(info.dir());
        }
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return platform::SaveDialogOutcome::kCancelled;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return platform::SaveDialogOutcome::kCancelled;
    chosenPath = files.first().toStdWString();
    return platform::SaveDialogOutcome::kOk;
}

}  // namespace qthost
