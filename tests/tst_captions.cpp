// SPDX-License-Identifier: GPL-3.0-or-later
// Captions are never clipped, under the style named by KLAVORIA_TEST_STYLE
// (CMake runs this program once per style and scale factor): the glyphs of
// every key's caption lie inside its frame, once its keyboard is shown; the
// captions of a keyboard share one size, 24 pixels unless some cannot fit,
// and the keys of a height one baseline; and every button of every window
// shows the whole ink of its caption.

#include "support/TestSupport.h"

#include "keyboard/KeyButton.h"
#include "keyboard/KeyTable.h"
#include "settings/Module1.h"
#include "windows/FntrAPropos.h"
#include "windows/FntrAlerte.h"
#include "windows/FntrKlavoria.h"
#include "windows/FntrPreferences.h"

#include <QGlyphRun>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextLayout>

namespace {

constexpr int FullSize = 24;

// Padding and frames as generous as the widest desktop styles give push
// buttons, for those that are not packaged for Qt 6 here.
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
            return option->rect.adjusted(8, 6, -8, -6);
        return QProxyStyle::subElementRect(element, option, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_DefaultFrameWidth)
            return 5;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The caption's ink, from the glyphs themselves, for a line whose baseline
// starts at `origin`.
QRectF inkOf(const QString &caption, const QFont &font, const QPointF &origin, QPaintDevice *device)
{
    QTextLayout layout(caption, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QRectF ink;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (int i = 0; i < glyphs.size(); ++i)
            ink |= run.rawFont().boundingRect(glyphs.at(i))
                       .translated(positions.at(i) + origin - QPointF(0, line.ascent()));
    }
    return ink;
}

qreal advanceOf(const QString &caption, const QFont &font, QPaintDevice *device)
{
    QTextLayout layout(caption, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.naturalTextWidth();
}

// Whether a pixel is nearer the caption's colour than the button's.
bool isCaption(QRgb pixel, const QPalette &palette)
{
    const int gray = qGray(pixel);
    return std::abs(gray - qGray(palette.color(QPalette::ButtonText).rgb()))
        < std::abs(gray - qGray(palette.color(QPalette::Button).rgb()));
}

// Caption pixels of `whole` that `shown` lacks, `whole` being the same
// button drawn `shift` pixels higher at the top and at the bottom. The sides,
// where focus frames are drawn, are left out.
int missingCaptionPixels(const QImage &shown, const QImage &whole, int shift, const QPalette &palette)
{
    const int margin = int(6 * shown.devicePixelRatio());
    int missing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = margin; x < shown.width() - margin; ++x) {
            if (isCaption(whole.pixel(x, y + shift), palette) && !isCaption(shown.pixel(x, y), palette))
                ++missing;
        }
    }
    return missing;
}

int captionPixels(const QImage &image, const QPalette &palette)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += isCaption(image.pixel(x, y), palette) ? 1 : 0;
    }
    return count;
}

// The button drawn at another height, its caption centred as at its own.
QImage renderedAt(QAbstractButton *button, int height)
{
    const QSize own = button->size();
    button->resize(own.width(), height);
    const QImage image = button->grab().toImage();
    button->resize(own);
    return image;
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

// Inside the key's frame.
QRectF insideFrame(const QPushButton *key)
{
    QStyleOptionButton option;
    option.initFrom(key);
    const int frame = key->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, key);
    return QRectF(key->rect()).adjusted(frame, frame, -frame, -frame);
}

QList<KeyTable::KeyButton *> keysOf(const QWidget *window)
{
    return window->findChildren<KeyTable::KeyButton *>(
        QRegularExpression(QStringLiteral("^(BevelButton\\d+|BtnCrochet[GD])$")));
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
        auto *keyButton = qobject_cast<KeyTable::KeyButton *>(key);
        QVERIFY(keyButton);
        const QRectF contents = insideFrame(key);
        const QFont font = key->font();
        const QPointF origin((key->width() - advanceOf(key->text(), font, key)) / 2,
                             keyButton->captionBaseline());
        const QRectF ink = inkOf(key->text(), font, origin, key);
        QVERIFY2(!ink.isEmpty(), qPrintable(key->text()));
        QVERIFY2(contents.contains(ink),
                 qPrintable(QStringLiteral("\"%1\" at %2 px: ink (%3, %4, %5 x %6) outside (%7, %8, %9 x %10)")
                                .arg(key->text()).arg(font.pixelSize())
                                .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                .arg(contents.x()).arg(contents.y()).arg(contents.width())
                                .arg(contents.height())));
        QVERIFY(font.pixelSize() <= FullSize);
        QCOMPARE(font.family(), QFontInfo(font).family());
    }

    // A "p" as large as a "b" and on the same line: one size per keyboard,
    // and one baseline for the keys of a keyboard that have one height.
    void oneSizeAndBaselinePerKeyboard()
    {
        for (KeyTable::KeyButton *key : keysOf(m_window)) {
            showPageOf(key);
            key->ensurePolished();
        }
        QMap<int, QSet<int>> sizes;                    // keyboard: sizes
        QMap<QPair<int, int>, QSet<qreal>> baselines; // keyboard and height: baselines
        for (const KeyTable::KeyButton *key : keysOf(m_window)) {
            const int keyboard = int(key->definition().keyboard);
            sizes[keyboard].insert(key->font().pixelSize());
            baselines[{keyboard, key->height()}].insert(key->captionBaseline());
        }
        QCOMPARE(sizes.size(), 2);
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
            QVERIFY2(it.value().size() == 1, qPrintable(QStringLiteral("keyboard %1: %2 sizes")
                                                            .arg(it.key()).arg(it.value().size())));
        }
        for (auto it = baselines.cbegin(); it != baselines.cend(); ++it) {
            QVERIFY2(it.value().size() == 1,
                     qPrintable(QStringLiteral("keyboard %1, keys %2 high: %3 baselines")
                                    .arg(it.key().first).arg(it.key().second).arg(it.value().size())));
        }
        // Real styles leave room for nearly the full size (a style's label
        // padding once shrank a "p" to two thirds of a "b"); only the padded
        // stand-in may shrink the captions more.
        if (qEnvironmentVariable("KLAVORIA_TEST_STYLE") != QLatin1String("padded")) {
            for (const QSet<int> &size : std::as_const(sizes))
                QVERIFY2(*size.cbegin() >= FullSize - 2, qPrintable(QString::number(*size.cbegin())));
        }
    }

    void buttonCaptionsWhole_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        FntrPreferences::obtain()->showFront();
        FntrAPropos::obtain()->showFront();
        FntrAlerte::obtain()->show();
        for (const QWidget *window : std::initializer_list<const QWidget *>{
                 m_window, FntrPreferences::obtain(), FntrAPropos::obtain(), FntrAlerte::obtain()}) {
            for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
                if (qobject_cast<const KeyTable::KeyButton *>(button) || button->text().isEmpty()
                    || button->window() != window)
                    continue;
                QTest::addRow("%s %s", qPrintable(window->objectName()), qPrintable(button->objectName()))
                    << window->objectName() << button->objectName();
            }
        }
    }

    // The caption's ink is all there: as much of it as when the button is
    // drawn much higher, where nothing can be cut off.
    void buttonCaptionsWhole()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QWidget *top = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == window)
                top = widget;
        }
        QVERIFY(top);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
        auto *button = top->findChild<QAbstractButton *>(name);
        QVERIFY(button);
        const int room = 20; // each way
        const QImage own = button->grab().toImage();
        const QImage high = renderedAt(button, button->height() + 2 * room);
        QVERIFY2(captionPixels(high, button->palette()) > 0, qPrintable(button->text()));
        const int shift = qRound(room * own.devicePixelRatio());
        const int missing = missingCaptionPixels(own, high, shift, button->palette());
        QVERIFY2(missing <= 1,
                 qPrintable(QStringLiteral("\"%1\" %2 x %3: %4 pixels of its caption cut off")
                                .arg(button->text()).arg(button->width()).arg(button->height())
                                .arg(missing)));
    }
};

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
