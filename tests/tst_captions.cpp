// SPDX-License-Identifier: GPL-3.0-or-later
// Key captions are never clipped: under the style named by
// KLAVORIA_TEST_STYLE (CMake runs this program once per style and scale
// factor), the glyphs of every caption lie inside the part of its key that
// the style leaves for the label, at 24 pixels unless they cannot fit, once
// its keyboard is shown.

#include "support/TestSupport.h"

#include "windows/FntrKlavoria.h"

#include <QGlyphRun>
#include <QProxyStyle>
#include <QPushButton>
#include <QRawFont>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextLayout>

namespace {

constexpr int FullSize = 24;

// Padding as generous as the widest desktop styles give push buttons, for
// those that are not packaged for Qt 6 here.
class PaddedStyle : public QProxyStyle
{
public:
    PaddedStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        if (element == SE_PushButtonContents)
            return option->rect.adjusted(8, 5, -8, -5);
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

// The caption's ink, from the glyphs themselves, placed as QPainter places
// a line centred in a rectangle: its line box in the middle.
QRectF inkOf(const QString &caption, const QFont &font, const QRectF &contents, QPaintDevice *device)
{
    QTextLayout layout(caption, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QPointF origin(contents.left() + (contents.width() - line.naturalTextWidth()) / 2,
                         contents.top() + (contents.height() - line.height()) / 2);
    QRectF ink;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (int i = 0; i < glyphs.size(); ++i)
            ink |= run.rawFont().boundingRect(glyphs.at(i)).translated(positions.at(i) + origin);
    }
    return ink;
}

// Shows the keyboard page that holds the key, as the radio buttons do.
void showPageOf(QWidget *key)
{
    QWidget *page = key;
    while (page->parentWidget() && !qobject_cast<QStackedWidget *>(page->parentWidget()))
        page = page->parentWidget();
    if (auto *panel = qobject_cast<QStackedWidget *>(page->parentWidget()))
        panel->setCurrentWidget(page);
}

QRectF contentsOf(const QPushButton *key)
{
    QStyleOptionButton option;
    option.initFrom(key);
    option.text = key->text();
    return key->style()->subElementRect(QStyle::SE_PushButtonContents, &option, key);
}

} // namespace

class TestCaptions : public QObject
{
    Q_OBJECT

private:
    FntrKlavoria *m_window = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        const QString style = qEnvironmentVariable("KLAVORIA_TEST_STYLE", QStringLiteral("Fusion"));
        if (style == QLatin1String("padded")) {
            QApplication::setStyle(new PaddedStyle);
        } else {
            if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
                QSKIP(qPrintable(QStringLiteral("style %1 is not installed (Debian: adwaita-qt6 for Adwaita)")
                                     .arg(style)));
            QApplication::setStyle(style);
        }
        QVERIFY(TestSupport::loadPhoneticFonts());
        m_window = TestSupport::openMainWindow();
        qInfo("style %s, scale factor %g", qPrintable(QApplication::style()->name()),
              m_window->devicePixelRatioF());
    }

    void cleanupTestCase()
    {
        QMap<int, int> sizes;
        for (const QPushButton *key : m_window->findChildren<QPushButton *>(
                 QRegularExpression(QStringLiteral("^(BevelButton\\d+|BtnCrochet[GD])$"))))
            ++sizes[key->font().pixelSize()];
        QStringList counts;
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
            counts << QStringLiteral("%1 at %2 px").arg(it.value()).arg(it.key());
        qInfo("captions: %s", qPrintable(counts.join(QStringLiteral(", "))));
        TestSupport::resetProgramState();
    }

    void captionFits_data()
    {
        QTest::addColumn<QString>("name");
        const QList<QPushButton *> keys = m_window->findChildren<QPushButton *>(
            QRegularExpression(QStringLiteral("^(BevelButton\\d+|BtnCrochet[GD])$")));
        QCOMPARE(keys.size(), 91);
        for (const QPushButton *key : keys)
            QTest::newRow(qPrintable(key->objectName())) << key->objectName();
    }

    void captionFits()
    {
        QFETCH(QString, name);
        auto *key = m_window->findChild<QPushButton *>(name);
        QVERIFY(key);
        // As on screen: its keyboard shown, so that it is laid out and polished.
        // A key of a keyboard never shown is never drawn, and may wait until
        // then to be fitted.
        showPageOf(key);
        QVERIFY(key->isVisible());
        key->ensurePolished();
        const QRectF contents = contentsOf(key);
        const QFont font = key->font();
        const QRectF ink = inkOf(key->text(), font, contents, key);
        QVERIFY2(!ink.isEmpty(), qPrintable(key->text()));
        QVERIFY2(contents.contains(ink),
                 qPrintable(QStringLiteral("\"%1\" at %2 px: ink (%3, %4, %5 x %6) outside (%7, %8, %9 x %10)")
                                .arg(key->text()).arg(font.pixelSize())
                                .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                .arg(contents.x()).arg(contents.y()).arg(contents.width())
                                .arg(contents.height())));
        // Full size unless that would not fit, and then no smaller than needed.
        QVERIFY(font.pixelSize() <= FullSize);
        if (font.pixelSize() < FullSize) {
            QFont larger = font;
            larger.setPixelSize(font.pixelSize() + 1);
            QVERIFY2(!contents.contains(inkOf(key->text(), larger, contents, key)),
                     qPrintable(QStringLiteral("%1 px would fit").arg(larger.pixelSize())));
        }
        QCOMPARE(font.family(), QFontInfo(font).family());
    }
};

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
