// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The styled text field. Every change of character formatting made by the
// rest of the program goes through the operations below, so the rule for an
// empty selection (act on the insertion attributes) lives in one place.

#include <QPointer>
#include <QTextEdit>
#include <functional>

class PhoneticMimeData;
class QAction;
class QMimeData;
class QPagedPaintDevice;

class ChampTexte : public QTextEdit
{
    Q_OBJECT

public:
    explicit ChampTexte(QWidget *parent = nullptr);

    // On the selection, or on the insertion attributes when it is empty.
    void setSelectionFont(const QString &family);
    void setSelectionSize(qreal points);
    void setSelectionBold(bool on);
    void setSelectionItalic(bool on);
    void setSelectionUnderline(bool on);
    void setSelectionColour(const QColor &colour);
    // All of them at once: one undo step, and none when the selected
    // characters already have them.
    void setSelectionAttributes(const QTextCharFormat &attributes);

    // The new text takes the attributes just set; the caret ends after it.
    void replaceSelection(const QString &text);

    // A symbol of the IPA chart, as Unicode in the IPA fonts, in one undo
    // step. A spacing symbol replaces the selection in these attributes, as
    // a key does. A combining mark replaces nothing: it joins the character
    // before the caret (the selection's last one), which takes the IPA fonts
    // too, from its keyboard's code to its symbol where it is a code, so
    // that a base and its marks are drawn by one font; the result is NFC.
    void insertIpa(const QString &symbol, QTextCharFormat attributes);

    QString contents() const;
    bool isEmpty() const; // cheaper than contents().isEmpty() on long texts
    void setContents(const QString &text);

    int selectionStart() const;
    void setSelectionStart(int offset);
    void setSelectionLength(int count);

    // The selection on the clipboard, and on X11's primary selection too:
    // rich text that keeps the phonetic codes in their fonts, plain text with
    // Unicode IPA in their place.
    void copySelection();
    // The same, but the rich text too holds Unicode IPA, in fonts that draw
    // it on a machine without the phonetic fonts.
    void copySelectionAsUnicode();

    // Lays the whole text out at widthPoints and draws the lines that fit in
    // heightPoints with its top-left corner at (x, y), all in points.
    void printBlock(QPagedPaintDevice *device, qreal widthPoints, qreal x, qreal y,
                    qreal heightPoints) const;

    void setFieldFont(const QString &family);
    void setFieldSize(qreal points);

    // Commands shown below the standard ones in the field's context menu.
    void addContextAction(QAction *action);

    // Asked first about the text each key or input method is about to type
    // (command keys aside); true means it was put in already, and the field
    // then neither raises the notice nor inserts it.
    using TypingFilter = std::function<bool(const QString &typed)>;
    void setTypingFilter(TypingFilter filter);

    // Groups several operations into one step of the undo history; undoing
    // it puts the caret back where it was.
    class UndoStep
    {
    public:
        explicit UndoStep(ChampTexte *field);
        ~UndoStep();
        UndoStep(const UndoStep &) = delete;
        UndoStep &operator=(const UndoStep &) = delete;

    private:
        QTextCursor m_cursor;
    };

    // Keeps the field scrolled where it is while the caret moves by program.
    class KeptView
    {
    public:
        explicit KeptView(ChampTexte *field);
        ~KeptView();
        KeptView(const KeptView &) = delete;
        KeptView &operator=(const KeptView &) = delete;

    private:
        ChampTexte *m_field;
        int m_horizontal;
        int m_vertical;
    };

Q_SIGNALS:
    // Raised before the field acts on a key, on text committed by an input
    // method, or on plain text pasted or dropped. Over a selection that the
    // text replaces, the selection is already gone: the operations then set
    // the attributes of the text about to be inserted.
    void keyPressNotice();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Every copy, cut and drag, and the primary selection of a mouse
    // selection, gives the same flavours as copySelection().
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    // Pasted, dropped and recovered HTML may name images and style sheets
    // anywhere: only OutsideResources' few are loaded.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void mergeFormat(const QTextCharFormat &format);
    void putOnClipboard(PhoneticMimeData *data);
    bool changesSelection(const QTextCharFormat &format) const;
    bool replacesSelection(const QKeyEvent *event) const;
    void removeSelection();

    QList<QPointer<QAction>> m_contextActions;
    TypingFilter m_typingFilter;
};
