// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FntrGuide.h"

#include "keyboard/KeyDescriptions.h"
#include "keyboard/KeyTable.h"
#include "windows/ControlPlaces.h"
#include "windows/FntrKlavoria.h"

#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// A reader's window, unlike the program's fixed ones: it may be resized.
constexpr QSize InitialSize(780, 620);

// The one guide window. QPointer turns null once the window is destroyed, which WA_DeleteOnClose
// does on close, so the next obtain() builds a fresh window instead of returning a dangling one.
QPointer<FntrGuide> &theWindow()
{
    static QPointer<FntrGuide> window;
    return window;
}

// One row per key of a keyboard: its symbol, its example word and the
// characters that type it, taken from the key table so the guide cannot
// fall behind the keys.
QString keyTable(KeyTable::Keyboard keyboard)
{
    // Only keys of the requested keyboard on the Keys panel give rows; keys of other panels are
    // skipped. With no match the table has only its header row.
    QString rows;
    for (const KeyTable::KeyDef &key : KeyTable::Keys) {
        if (key.keyboard != keyboard || key.panel != KeyTable::Panel::Keys)
            continue;
        // Every cell is HTML-escaped, so a caption or tooltip holding "<" or "&" shows as text
        // instead of breaking the table. The last column shows the caption and then its spokenCode
        // in brackets.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td><code>%3</code> (%4)</td></tr>\n")
                    .arg(KeyTable::accessibleName(key).toHtmlEscaped(),
                         QString::fromUtf8(key.tooltip).toHtmlEscaped(),
                         QString::fromUtf8(key.caption).toHtmlEscaped(),
                         KeyTable::spokenCode(QString::fromUtf8(key.caption)).toHtmlEscaped());
    }
    return QStringLiteral("<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">\n"
                          "<tr><th>Symbole</th><th>Exemple</th><th>Lettres à taper</th></tr>\n")
           + rows + QStringLiteral("</table>\n");
}

} // namespace

QString FntrGuide::html()
{
    // The page comes from the program's resources; if it cannot be opened, html() returns an empty
    // string and the browser shows a blank page.
    QFile file(QStringLiteral(":/guide/guide.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString page = QString::fromUtf8(file.readAll());
    // Every occurrence of each marker is replaced by the generated table; a page without the
    // marker is returned unchanged.
    page.replace(QStringLiteral("<!--keys:french-->"), keyTable(KeyTable::Keyboard::French));
    page.replace(QStringLiteral("<!--keys:english-->"), keyTable(KeyTable::Keyboard::English));
    return page;
}

FntrGuide *FntrGuide::obtain()
{
    // The main window is the parent only if it already exists, since existing() never creates it;
    // when it is null the guide is a top-level window.
    if (!theWindow())
        theWindow() = new FntrGuide(FntrKlavoria::existing());
    return theWindow();
}

void FntrGuide::showFront()
{
    showInFront(this);
    // The browser takes the focus, so the arrow and page keys scroll the guide at once.
    m_browser->setFocus();
}

FntrGuide::FntrGuide(QWidget *parent)
    : QDialog(parent, Qt::Dialog)
    , m_browser(new QTextBrowser(this))
    , m_search(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FntrGuide"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Guide de Klavoria"));
    setModal(false);
    resize(InitialSize);

    m_browser->setObjectName(QStringLiteral("NavigateurGuide"));
    m_browser->setAccessibleName(QStringLiteral("Guide de Klavoria"));
    // Only the guide's own sections; nothing is fetched from elsewhere.
    m_browser->setOpenLinks(true);
    // Links are followed inside the browser, never handed to the system, and resolved through the
    // search path below.
    m_browser->setOpenExternalLinks(false);
    m_browser->setSearchPaths({QStringLiteral(":/guide")});
    m_browser->setHtml(html());

    auto *searchLabel = new QLabel(QStringLiteral("Chercher :"), this);
    m_search->setObjectName(QStringLiteral("RechercheGuide"));
    m_search->setAccessibleName(QStringLiteral("Chercher dans le guide"));
    m_search->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_search);
    auto *searchBar = new QWidget(this);
    searchBar->setObjectName(QStringLiteral("BarreRechercheGuide"));
    auto *barLayout = new QHBoxLayout(searchBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(searchLabel);
    barLayout->addWidget(m_search);
    // Hidden until Find; startSearch() shows it through m_search->parentWidget(), which is this
    // bar because the bar's layout adopted the field.
    searchBar->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(searchBar);
    layout->addWidget(m_browser);

    // The shortcuts belong to the dialog, so they work from the browser and from the search field
    // alike.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
            &FntrGuide::startSearch);
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this,
            [this] { findNext(false); });
    connect(new QShortcut(QKeySequence::FindPrevious, this), &QShortcut::activated, this,
            [this] { findNext(true); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { findNext(false); });
    connect(m_search, &QLineEdit::textEdited, this, [this] {
        // Each new word is sought from the top.
        m_browser->moveCursor(QTextCursor::Start);
        findNext(false);
    });
}

void FntrGuide::startSearch()
{
    m_search->parentWidget()->show();
    m_search->setFocus();
    // The old word is selected so that typing replaces it.
    m_search->selectAll();
}

void FntrGuide::findNext(bool backwards)
{
    const QString word = m_search->text();
    if (word.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward
                                                     : QTextDocument::FindFlags();
    // find() starts at the cursor and moves the selection to the match. On failure the cursor
    // jumps to the far end and one more search runs; if the word is nowhere, that also fails and
    // the cursor stays at that end.
    if (!m_browser->find(word, flags)) {
        // Round again from the other end, as readers expect.
        m_browser->moveCursor(backwards ? QTextCursor::End : QTextCursor::Start);
        m_browser->find(word, flags);
    }
}
