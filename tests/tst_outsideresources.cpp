// SPDX-License-Identifier: GPL-3.0-or-later
// HTML from outside (pasted, dropped, recovered after a stop) names images,
// backgrounds and style sheets: the field opens none of them outside the
// program, whatever the way it is named, keeps the text around them, and
// shows only data: images within the size bound. A FIFO stands for the
// outside file: a reader opening it is noticed (and let go on, so that a
// field that does open it fails the test instead of blocking it).

#include "support/TestSupport.h"

#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"
#include "workspace/OutsideResources.h"
#include "workspace/TextRecovery.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Notices any reader of a FIFO while it lives: opening it for writing
// without waiting succeeds only while a reader has it open (or waits in
// open() for a writer, which this lets go on to an empty read).
class FifoWatch
{
public:
    explicit FifoWatch(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_opened = true;
                    ::close(fd);
                }
                ::usleep(500);
            }
        });
    }
    ~FifoWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    bool opened() const { return m_opened; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

ChampTexte *fieldOf(const QWidget *window)
{
    return window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
}

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString dataUrl(const QByteArray &bytes)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The images in the document, as the field would draw them.
QList<QImage> imagesOf(QTextDocument *document)
{
    QList<QImage> images;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QVariant resource = document->resource(QTextDocument::ImageResource,
                                                             QUrl(format.toImageFormat().name()));
                images.append(qvariant_cast<QImage>(resource));
            }
        }
    }
    return images;
}

} // namespace

class TestOutsideResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_fifo = m_folder.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
        m_css = m_folder.filePath(QStringLiteral("rouge.css"));
        QFile css(m_css);
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("p, span { color: #ff0000; }\n");
        m_png = m_folder.filePath(QStringLiteral("image.png"));
        QFile png(m_png);
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write(pngOf(40, 30));
    }

    void init() { TestSupport::openMainWindow(); }

    void cleanup()
    {
        TestSupport::resetProgramState();
        QDir kept(TextRecovery::folderPath());
        for (const QString &name : kept.entryList(QDir::Files))
            kept.remove(name);
    }

    void nothingOutsideIsOpened_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("html");   // %1: the FIFO, %2: a red style sheet, %3: a PNG
        QTest::addColumn<int>("imageWidth"); // of the one image shown, or 0 for none

        const QString small = dataUrl(pngOf(3, 2));
        const QString large = dataUrl(pngOf(1200, 1200) + QByteArray(OutsideResources::MaxDataBytes, '\0'));
        const struct
        {
            const char *name;
            QString html;
            int imageWidth;
        } cases[] = {
            {"image", QStringLiteral("<p>x<img src=\"%1\"/>y</p>"), 1},
            {"image file URL", QStringLiteral("<p>x<img src=\"file://%1\"/>y</p>"), 1},
            {"image with size", QStringLiteral("<p>x<img src=\"%1\" width=\"20\" height=\"20\"/>y</p>"), 1},
            {"background", QStringLiteral("<p style=\"background-image:url(%1)\">x y</p>"), 0},
            {"table background", QStringLiteral("<table background=\"%1\"><tr><td>x y</td></tr></table>"), 0},
            {"style sheet link", QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                                                "<body><p>x y</p></body></html>"), 0},
            {"import", QStringLiteral("<style>@import url(\"%1\");</style><p>x y</p>"), 0},
            {"import file URL", QStringLiteral("<style>@import url(\"file://%1\");</style><p>x y</p>"), 0},
            {"readable style sheet", QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%2\"></head>"
                                                    "<body><p>x y</p></body></html>"), 0},
            {"readable image", QStringLiteral("<p>x<img src=\"%3\"/>y</p>"), 1},
            {"data image", QStringLiteral("<p>x<img src=\"") + small + QStringLiteral("\"/>y</p>"), 3},
            {"data image beyond the bound", QStringLiteral("<p>x<img src=\"") + large + QStringLiteral("\"/>y</p>"), 1},
            // Last: on a field that reads them, these exhaust memory.
            {"device image", QStringLiteral("<p>x<img src=\"/dev/zero\"/>y</p>"), 1},
            {"device style sheet", QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"/dev/zero\">"
                                                  "</head><body><p>x y</p></body></html>"), 0},
        };
        for (const char *way : {"paste", "drop", "recovery"}) {
            for (const auto &c : cases)
                QTest::addRow("%s %s", way, c.name) << QString::fromLatin1(way) << c.html << c.imageWidth;
        }
    }

    void nothingOutsideIsOpened()
    {
        QFETCH(QString, way);
        QFETCH(QString, html);
        QFETCH(int, imageWidth);
        html.replace(QLatin1String("%1"), m_fifo).replace(QLatin1String("%2"), m_css).replace(QLatin1String("%3"), m_png);

        FntrKlavoria *window = FntrKlavoria::existing();
        const FifoWatch watch(m_fifo);
        if (way == QLatin1String("recovery")) {
            // As a program that stopped would have left it.
            delete window;
            QDir().mkpath(TextRecovery::folderPath());
            QFile file(QDir(TextRecovery::folderPath()).filePath(QStringLiteral("texte-a-recuperer.html")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(html.toUtf8());
            file.close();
            window = FntrKlavoria::obtain();
            window->showFront();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QMessageBox *offer = nullptr;
            QVERIFY(QTest::qWaitFor([&] {
                offer = window->findChild<QMessageBox *>(QStringLiteral("RecuperationTexte"));
                return offer && offer->isVisible();
            }, 5000));
            offer->findChild<QPushButton *>(QStringLiteral("BtnRecuperer"))->click();
        } else {
            auto *data = new QMimeData;
            data->setHtml(html);
            data->setText(QStringLiteral("x y"));
            ChampTexte *field = fieldOf(window);
            if (way == QLatin1String("paste")) {
                QGuiApplication::clipboard()->setMimeData(data);
                field->paste();
            } else {
                // As the drag and drop machinery sends them.
                QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(field->viewport(), &enter);
                QDragMoveEvent move(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(field->viewport(), &move);
                QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(field->viewport(), &drop);
                QVERIFY(drop.isAccepted());
                delete data;
            }
        }
        ChampTexte *field = fieldOf(window);
        // Laid out and drawn: every image and background is asked for.
        field->document()->documentLayout()->documentSize();
        field->viewport()->grab();
        QCoreApplication::processEvents();

        QVERIFY2(!watch.opened(), "a file outside the program was opened");
        const QString text = field->toPlainText();
        QVERIFY2(text.contains(QLatin1Char('x')) && text.contains(QLatin1Char('y')), qPrintable(text));
        QTextCursor cursor(field->document());
        for (int i = 0; i < text.size(); ++i) {
            cursor.setPosition(i + 1);
            QVERIFY2(cursor.charFormat().foreground().color() != QColor(255, 0, 0),
                     "a style sheet outside was read");
        }
        const QList<QImage> images = imagesOf(field->document());
        QCOMPARE(images.size(), imageWidth > 0 ? 1 : 0);
        if (imageWidth > 0)
            QCOMPARE(images.first().width(), imageWidth);
    }

private:
    QTemporaryDir m_folder;
    QString m_fifo;
    QString m_css;
    QString m_png;
};

QTEST_MAIN(TestOutsideResources)
#include "tst_outsideresources.moc"
