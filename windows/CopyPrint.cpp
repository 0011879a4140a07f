// SPDX-License-Identifier: GPL-3.0-or-later
// "Copier", "Copier en API Unicode" and "Imprimer": the whole styled text
// leaves the program.

#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

namespace {

constexpr int CopyLimit = 256000; // characters
constexpr qreal PrintWidth = 504; // points
constexpr qreal PrintLeft = 10;
constexpr qreal PrintTop = 10;
constexpr qreal PrintHeight = 720;
const QString DocumentName = QStringLiteral("Klavoria");

FntrKlavoria::PrintDialog &printDialog()
{
    static FntrKlavoria::PrintDialog dialog;
    return dialog;
}

bool askForPrinter(QPrinter &printer)
{
    if (printDialog())
        return printDialog()(printer);
    // The system's dialog, attached to no window.
    QPrintDialog dialog(&printer);
    // Qt proposes a file named after the document only under X11; elsewhere
    // it proposes the folder itself, which cannot be printed to.
    auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    if (file && printer.outputFileName().isEmpty() && QFileInfo(file->text()).isDir())
        file->setText(QDir(file->text()).filePath(printer.docName() + QStringLiteral(".pdf")));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void FntrKlavoria::setPrintDialog(PrintDialog dialog)
{
    printDialog() = std::move(dialog);
}

void FntrKlavoria::copyWholeText(void (ChampTexte::*copy)())
{
    if (m_champTexte->isEmpty())
        return;
    // The caret moves by program here; the text must not scroll with it.
    const ChampTexte::KeptView view(m_champTexte);
    const int start = m_champTexte->selectionStart();
    m_champTexte->setSelectionStart(0);
    m_champTexte->setSelectionLength(CopyLimit);
    (m_champTexte->*copy)();
    m_champTexte->setSelectionStart(start);
    m_champTexte->setSelectionLength(0);
}

void FntrKlavoria::BtnCopierAction()
{
    copyWholeText(&ChampTexte::copySelection);
}

void FntrKlavoria::CopierAPIUnicode()
{
    copyWholeText(&ChampTexte::copySelectionAsUnicode);
}

void FntrKlavoria::BtnImprimerAction()
{
    QPrinter printer(QPrinter::HighResolution);
    // Names the job in the queue, and the file proposed when printing to one.
    printer.setDocName(DocumentName);
    if (!askForPrinter(printer))
        return;
    // Places are measured from the paper's edge, not from the printer's margins.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    m_champTexte->printBlock(&printer, PrintWidth, PrintLeft, PrintTop, PrintHeight);
}
