// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/ChampTexte.h"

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
#include <QTextBlock>
#include <QTextDocument>

ChampTexte::ChampTexte(QWidget *parent)
    : QTextEdit(parent)
{
}

void ChampTexte::mergeFormat(const QTextCharFormat &format)
{
    // QTextEdit already applies to the selection, or to the insertion
    // attributes when there is none.
    mergeCurrentCharFormat(format);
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
    const QString text = data->plainText();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    // X11 users paste with the middle button too: the plain text there, as
    // already made; a second styled copy would cost as much again.
    if (clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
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
    : m_cursor(field->document())
{
    m_cursor.beginEditBlock();
}

ChampTexte::UndoStep::~UndoStep()
{
    m_cursor.endEditBlock();
}

void ChampTexte::keyPressEvent(QKeyEvent *event)
{
    // Command keys (undo, copy, paste...) are menu commands, not typing: they
    // must neither restyle the selection nor undo that restyling themselves.
    if (event->modifiers() & Qt::ControlModifier) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // One undo step for the key and the attributes it was given.
    const UndoStep step(this);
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
    const UndoStep step(this);
    Q_EMIT keyPressNotice();
    QTextEdit::inputMethodEvent(event);
}
