// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/ChampTexte.h"

#include "phonetics/PhoneticText.h"
#include "settings/FontFamilies.h"
#include "workspace/OutsideResources.h"
#include "workspace/PhoneticMimeData.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <optional>

ChampTexte::ChampTexte(QWidget *parent)
    : QTextEdit(parent)
{
}

void ChampTexte::mergeFormat(const QTextCharFormat &format)
{
    // Restyling selected text that already looks so would leave an undo step
    // that changes nothing.
    if (textCursor().hasSelection() && !changesSelection(format))
        return;
    // QTextEdit already applies to the selection, or to the insertion
    // attributes when there is none (which adds no undo step).
    mergeCurrentCharFormat(format);
}

bool ChampTexte::changesSelection(const QTextCharFormat &format) const
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const auto changes = [&format](const QTextCharFormat &existing) {
        QTextCharFormat merged = existing;
        merged.merge(format);
        return merged != existing;
    };
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() < end && fragment.position() + fragment.length() > start
                && changes(fragment.charFormat()))
                return true;
        }
        // A selected paragraph end has a format too: the next block's.
        const int separator = block.position() + block.length() - 1;
        if (separator >= start && separator < end && block.next().isValid()
            && changes(block.next().charFormat()))
            return true;
    }
    return false;
}

void ChampTexte::setSelectionFont(const QString &family)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    mergeFormat(format);
}

void ChampTexte::setSelectionSize(qreal points)
{
    if (points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeFormat(format);
}

void ChampTexte::setSelectionBold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(format);
}

void ChampTexte::setSelectionItalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeFormat(format);
}

void ChampTexte::setSelectionUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeFormat(format);
}

void ChampTexte::setSelectionColour(const QColor &colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    mergeFormat(format);
}

void ChampTexte::setSelectionAttributes(const QTextCharFormat &attributes)
{
    // One merge, not one per attribute: several format changes of the same
    // characters in one undo step make Qt put the caret past them on undo.
    mergeFormat(attributes);
}

void ChampTexte::replaceSelection(const QString &text)
{
    QTextCursor cursor = textCursor();
    QTextCharFormat format;
    if (cursor.hasSelection()) {
        // The attributes just set sit on the selected characters; take those
        // of the first one, whichever end the selection was made from.
        QTextCursor probe(document());
        probe.setPosition(cursor.selectionStart() + 1);
        format = probe.charFormat();
    } else {
        format = cursor.charFormat();
    }
    cursor.insertText(text, format);
    setTextCursor(cursor);
}

namespace {

bool isMark(QChar c)
{
    return c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining
        || c.category() == QChar::Mark_Enclosing;
}

bool startsWithMark(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
        ? QChar::surrogateToUcs4(text.at(0), text.at(1))
        : text.at(0).unicode();
    const auto category = QChar::category(first);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

} // namespace

void ChampTexte::insertIpa(const QString &symbol, QTextCharFormat attributes)
{
    if (symbol.isEmpty() || isReadOnly())
        return;
    attributes.clearProperty(QTextFormat::FontFamily);
    attributes.setFontFamilies(Phonetics::ipaFamilies());
    const UndoStep step(this);
    if (!startsWithMark(symbol)) {
        setSelectionAttributes(attributes);
        replaceSelection(symbol);
        return;
    }

    QTextCursor cursor = textCursor();
    const bool selected = cursor.hasSelection();
    const int selectionStart = cursor.selectionStart();
    const int position = selected ? cursor.selectionEnd() : cursor.position();
    const QTextBlock block = document()->findBlock(position);
    const auto at = [this](int i) { return document()->characterAt(i); };
    if (position <= block.position() || at(position - 1) == QChar::LineSeparator) {
        // Nothing to join on this line: the mark stands alone.
        cursor.setPosition(position);
        cursor.insertText(symbol, attributes);
        if (!selected)
            setTextCursor(cursor);
        return;
    }
    int baseStart = position - 1;
    if (at(baseStart).isLowSurrogate() && baseStart > block.position()
        && at(baseStart - 1).isHighSurrogate())
        --baseStart;
    // Marks already there stay with their letter, so that NFC sees them all.
    int clusterStart = baseStart;
    while (clusterStart > block.position() && isMark(at(clusterStart)))
        --clusterStart;

    QTextCursor base(document());
    base.setPosition(baseStart);
    base.setPosition(position, QTextCursor::KeepAnchor);
    QTextCharFormat format = base.charFormat();
    QString baseText = base.selectedText();
    QStringList families = format.fontFamilies().toStringList();
    if (families.isEmpty())
        families = QStringList{document()->defaultFont().family()};
    if (const auto keyboard = Phonetics::keyboardOfFamilies(families); keyboard && baseText.size() == 1) {
        if (const auto ipa = Phonetics::symbolOf(baseText.at(0), *keyboard))
            baseText = *ipa;
    }
    format.clearProperty(QTextFormat::FontFamily);
    format.setFontFamilies(Phonetics::ipaFamilies());

    QTextCursor cluster(document());
    cluster.setPosition(clusterStart);
    cluster.setPosition(baseStart, QTextCursor::KeepAnchor);
    const QString joined =
        (cluster.selectedText() + baseText + symbol).normalized(QString::NormalizationForm_C);
    cluster.setPosition(position, QTextCursor::KeepAnchor);
    cluster.insertText(joined, format);
    if (selected) {
        // The same characters stay selected, with their new mark.
        cursor.setPosition(qMin(selectionStart, clusterStart));
        cursor.setPosition(clusterStart + int(joined.size()), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(clusterStart + int(joined.size()));
    }
    setTextCursor(cursor);
}

QString ChampTexte::contents() const
{
    return toPlainText();
}

bool ChampTexte::isEmpty() const
{
    return document()->isEmpty();
}

void ChampTexte::setContents(const QString &text)
{
    // Through a cursor rather than setPlainText, which would also wipe the
    // undo history and the insertion attributes.
    QTextCursor cursor = textCursor();
    const QTextCharFormat insertion = cursor.charFormat();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text, insertion);
    setTextCursor(cursor);
}

int ChampTexte::selectionStart() const
{
    return textCursor().selectionStart();
}

void ChampTexte::setSelectionStart(int offset)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(qBound(0, offset, document()->characterCount() - 1));
    setTextCursor(cursor);
}

void ChampTexte::setSelectionLength(int count)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = qBound(start, start + qMax(0, count), document()->characterCount() - 1);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QMimeData *ChampTexte::createMimeDataFromSelection() const
{
    return new PhoneticMimeData(textCursor(), PhoneticMimeData::RichSymbols::Codes);
}

void ChampTexte::putOnClipboard(PhoneticMimeData *data)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // X11 users paste with the middle button too: the same plain text there,
    // worked out once for both; a second styled copy would cost as much again.
    QMimeData *selection = clipboard->supportsSelection() ? data->plainTextOnly() : nullptr;
    clipboard->setMimeData(data, QClipboard::Clipboard);
    if (selection)
        clipboard->setMimeData(selection, QClipboard::Selection);
}

void ChampTexte::copySelection()
{
    if (textCursor().hasSelection())
        putOnClipboard(new PhoneticMimeData(textCursor(), PhoneticMimeData::RichSymbols::Codes));
}

void ChampTexte::copySelectionAsUnicode()
{
    if (textCursor().hasSelection())
        putOnClipboard(new PhoneticMimeData(textCursor(), PhoneticMimeData::RichSymbols::Unicode));
}

namespace {

// Height of the lines that fit whole in the limit, from the top of the text.
qreal heightOfWholeLines(const QTextDocument &document, qreal limit)
{
    qreal bottom = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const qreal blockTop = document.documentLayout()->blockBoundingRect(block).top();
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal lineBottom = blockTop + line.y() + line.height();
            if (lineBottom > limit)
                return bottom;
            bottom = lineBottom;
        }
    }
    return bottom;
}

} // namespace

void ChampTexte::printBlock(QPagedPaintDevice *device, qreal widthPoints, qreal x, qreal y,
                           qreal heightPoints) const
{
    // Device units per point: lay out on the printer itself, or the text
    // would come out at the screen's scale.
    const qreal scale = device->logicalDpiX() / 72.0;
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->documentLayout()->setPaintDevice(device);
    copy->setDocumentMargin(0);
    copy->setTextWidth(widthPoints * scale);

    // A line cut in half is not printed at all; the clip stops just short of
    // the next line so that it is not drawn either.
    const qreal height = heightOfWholeLines(*copy, heightPoints * scale);
    QPainter painter(device);
    painter.translate(x * scale, y * scale);
    const QRectF clip(0, 0, widthPoints * scale, qMax<qreal>(0, height - 0.5));
    painter.setClipRect(clip);
    copy->drawContents(&painter, clip);
}

void ChampTexte::setFieldFont(const QString &family)
{
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontFamilies({family});
    all.mergeCharFormat(format);
    QFont font = document()->defaultFont();
    font.setFamilies({family});
    document()->setDefaultFont(font);
}

void ChampTexte::setFieldSize(qreal points)
{
    if (points <= 0)
        return;
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontPointSize(points);
    all.mergeCharFormat(format);
    QFont font = document()->defaultFont();
    font.setPointSizeF(points);
    document()->setDefaultFont(font);
}

void ChampTexte::addContextAction(QAction *action)
{
    m_contextActions.append(action);
}

void ChampTexte::setTypingFilter(TypingFilter filter)
{
    m_typingFilter = std::move(filter);
}

void ChampTexte::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    // A disabled command tells why in its tooltip.
    menu->setToolTipsVisible(true);
    bool separated = false;
    for (QAction *action : std::as_const(m_contextActions)) {
        if (!action)
            continue;
        if (!separated) {
            menu->addSeparator();
            separated = true;
        }
        menu->addAction(action);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

ChampTexte::UndoStep::UndoStep(ChampTexte *field)
    : m_cursor(field->textCursor())
{
    m_cursor.beginEditBlock();
}

ChampTexte::UndoStep::~UndoStep()
{
    m_cursor.endEditBlock();
}

ChampTexte::KeptView::KeptView(ChampTexte *field)
    : m_field(field)
    , m_horizontal(field->horizontalScrollBar()->value())
    , m_vertical(field->verticalScrollBar()->value())
{
}

ChampTexte::KeptView::~KeptView()
{
    m_field->horizontalScrollBar()->setValue(m_horizontal);
    m_field->verticalScrollBar()->setValue(m_vertical);
}

bool ChampTexte::replacesSelection(const QKeyEvent *event) const
{
    // The keys with which QTextEdit deletes the selection or types over it.
    if (event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Delete)
        || event->matches(QKeySequence::InsertParagraphSeparator)
        || event->matches(QKeySequence::InsertLineSeparator))
        return true;
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    if (first == QLatin1Char('\t'))
        return !tabChangesFocus();
    return first.isPrint() || first.category() == QChar::Other_Format
        || first.category() == QChar::Other_PrivateUse
        || (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

void ChampTexte::removeSelection()
{
    QTextCursor cursor = textCursor();
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

namespace {

// Shift, Ctrl, Alt... pressed on their own are on the way to a shortcut, a
// click or a capital, not keys for the text.
bool isModifierAlone(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

void ChampTexte::keyPressEvent(QKeyEvent *event)
{
    // Command keys (undo, copy, paste...) are menu commands, not typing: they
    // must neither restyle the selection nor undo that restyling themselves.
    if ((event->modifiers() & Qt::ControlModifier) || isModifierAlone(event)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    if (m_typingFilter && !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        && !event->text().isEmpty() && m_typingFilter(event->text())) {
        event->accept();
        return;
    }
    if (textCursor().hasSelection() && replacesSelection(event)) {
        // Qt would give typed text the format of the character before the
        // caret, which for a selection made leftwards is the one before the
        // selection. Removing the selection first makes the attributes the
        // notice sets those of the typed text, in one undo step with it.
        const UndoStep step(this);
        removeSelection();
        Q_EMIT keyPressNotice();
        const bool deletes = event->key() == Qt::Key_Backspace
            || event->matches(QKeySequence::Delete);
        if (deletes)
            event->accept(); // the selection was all there was to delete
        else
            QTextEdit::keyPressEvent(event);
        return;
    }
    // No edit block here: Qt merges a run of typed letters into one undo
    // step only when each is inserted on its own.
    Q_EMIT keyPressNotice();
    QTextEdit::keyPressEvent(event);
}

void ChampTexte::inputMethodEvent(QInputMethodEvent *event)
{
    // Dead keys and compose arrive here without any key press.
    if (event->commitString().isEmpty()) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    if (m_typingFilter && event->preeditString().isEmpty() && event->replacementLength() == 0
        && m_typingFilter(event->commitString())) {
        event->accept();
        return;
    }
    if (textCursor().hasSelection()) {
        // QTextEdit removes the selection, then inserts with the format of
        // the character before it, whichever way it was selected.
        const UndoStep step(this);
        removeSelection();
        Q_EMIT keyPressNotice();
        QTextEdit::inputMethodEvent(event);
        return;
    }
    Q_EMIT keyPressNotice();
    QTextEdit::inputMethodEvent(event);
}

namespace {

// The families a format names, in order, from either property Qt uses.
QStringList familiesOf(const QTextCharFormat &format)
{
    QStringList families = format.fontFamilies().toStringList();
    if (format.hasProperty(QTextFormat::FontFamily)) {
        const QString family = format.stringProperty(QTextFormat::FontFamily);
        if (!families.contains(family))
            families.prepend(family);
    }
    return families;
}

// The format with only families Qt can carry, or nothing when it has them.
std::optional<QTextCharFormat> withSafeFamilies(QTextCharFormat format)
{
    const QStringList families = familiesOf(format);
    if (families.isEmpty())
        return std::nullopt;
    const QStringList safe = FontFamilies::safeFamilies(families);
    if (safe == families && !format.hasProperty(QTextFormat::FontFamily))
        return std::nullopt;
    format.clearProperty(QTextFormat::FontFamily);
    format.setFontFamilies(safe);
    return format;
}

// Pasted text names whatever fonts its source had: every run, and every
// paragraph's own format, gets families Qt can carry.
void makeFamiliesSafe(QTextDocument *document)
{
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (const auto safe = withSafeFamilies(block.charFormat())) {
            cursor.setPosition(block.position());
            cursor.setBlockCharFormat(*safe);
        }
        QList<QTextFragment> fragments;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            fragments.append(it.fragment());
        for (const QTextFragment &fragment : std::as_const(fragments)) {
            if (const auto safe = withSafeFamilies(fragment.charFormat())) {
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                cursor.setCharFormat(*safe);
            }
        }
    }
}

} // namespace

void ChampTexte::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly())
        return;
    const UndoStep step(this);
    QString html;
    if (acceptRichText()) {
        // The formats QTextEdit reads, in its order.
        if (source->hasFormat(QStringLiteral("application/x-qrichtext")))
            html = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />")
                + QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext")));
        else if (source->hasHtml())
            html = source->html();
    }
    if (html.isEmpty()) {
        // Plain text comes out as if typed: in the toolbar's attributes.
        removeSelection();
        Q_EMIT keyPressNotice();
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // Rich text keeps its own formats, but only font families Qt can carry
    // reach the document.
    GuardedDocument pasted;
    QTextCursor(&pasted).insertFragment(QTextDocumentFragment::fromHtml(html, document()));
    makeFamiliesSafe(&pasted);
    QTextCursor all(&pasted);
    all.select(QTextCursor::Document);
    QTextCursor cursor = textCursor();
    cursor.insertFragment(all.selection());
    setTextCursor(cursor);
    ensureCursorVisible();
}

QVariant ChampTexte::loadResource(int type, const QUrl &name)
{
    return OutsideResources::load(type, name);
}
