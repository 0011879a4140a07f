// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FntrTableauAPI.h"

#include "phonetics/IpaChart.h"
#include "phonetics/PhonemeMnemonics.h"
#include "phonetics/PhoneticText.h"
#include "settings/InterfaceFont.h"
#include "windows/FntrKlavoria.h"
#include "windows/SpeechCommands.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using Phonetics::IpaCategory;
using Phonetics::IpaSymbol;

namespace {

// The QPointer turns null by itself once the window is destroyed, so obtain() then builds a new
// one instead of returning a dangling pointer.
QPointer<FntrTableauAPI> &theWindow()
{
    static QPointer<FntrTableauAPI> window;
    return window;
}

// Sizes, in points, of the symbols and of the names and headings.
constexpr int SymbolPointSize = 16;
// Headings are painted one size above this value (12) and names at NamePixelSize; both sizes go
// through InterfaceFont::sized.
constexpr int HeadingPixelSize = 11;
constexpr int NamePixelSize = 11;
// In cells: the grid's heading column and row, a place's width (two
// halves), a name beside its symbol, the columns of the lists.
constexpr qreal MannerColumn = 3.4;
// The row of place headings sits under the section title, so manner rows in the consonant grid
// start at 1 + PlaceRow = 2.6 cells.
constexpr qreal PlaceRow = 1.6;
// A list entry takes 1 + NameWidth = 7.2 cells (symbol, then name), so three columns give a group
// heading 21.6 cells wide.
constexpr qreal NameWidth = 6.2;
constexpr int ListColumns = 3;
// The vowel quadrilateral: its width, the height between two rows of
// height, how far in its open front corner stands, and its margins.
constexpr qreal QuadWidth = 12;
// Row centres come from yOf(h) = QuadTop + 0.5 + h * QuadRowStep: row 0 at 2.1 cells, row 2 at
// 4.6.
constexpr qreal QuadRowStep = 1.25;
constexpr qreal QuadOpenFront = 0.4;
// Leaves room for the height names, painted right-aligned in the first QuadLeft - 1.3 = 3.2 cells.
constexpr qreal QuadLeft = 4.5;
// Backness names are painted in the 0.7 cells just above this line.
constexpr qreal QuadTop = 1.6;
// Where each backness stands between the front and back edges.
const QHash<QString, qreal> &backnessFractions()
{
    // xOf scales the distance from the front edge to the back edge by these fractions; a backness
    // missing here gets 0.0 from value() and so sits on the front edge.
    static const QHash<QString, qreal> fractions = {
        {QStringLiteral("front"), 0.0},   {QStringLiteral("near-front"), 0.22},
        {QStringLiteral("central"), 0.5}, {QStringLiteral("near-back"), 0.78},
        {QStringLiteral("back"), 1.0},
    };
    return fractions;
}
// Headings of the groups within sections.
const QHash<QString, QString> &groupTitles()
{
    // A group with no entry gets an empty string from value(), and listSection then paints no
    // heading for it.
    static const QHash<QString, QString> titles = {
        {QStringLiteral("clicks"), QStringLiteral("Clics")},
        {QStringLiteral("implosives"), QStringLiteral("Implosives voisées")},
        {QStringLiteral("ejectives"), QStringLiteral("Éjectives")},
        {QStringLiteral("level"), QStringLiteral("Tons ponctuels et paliers")},
        {QStringLiteral("letters"), QStringLiteral("Lettres de ton")},
        {QStringLiteral("contour"), QStringLiteral("Tons modulés et intonation")},
        {QStringLiteral("consonants"), QStringLiteral("Consonnes")},
        {QStringLiteral("diacritics"), QStringLiteral("Diacritiques")},
        {QStringLiteral("airstream"), QStringLiteral("Flux d'air et réitération")},
    };
    return titles;
}

// Built fresh on each call. The cell size, the chart and the results list all use it, so the
// metrics used for layout match the font the symbols are drawn in.
QFont symbolFont()
{
    QFont font;
    font.setFamilies(Phonetics::ipaFamilies());
    font.setPointSize(SymbolPointSize);
    return font;
}

// One section of the chart: symbols placed on a grid of cells, with the
// headings, lines and shading painted around them. Painting them rather
// than making widgets of them keeps the window quick to open.
class ChartPanel : public QWidget
{
public:
    // cell is the size in pixels of one grid unit. Every position is kept in cells and turned into
    // pixels only when laying out and painting. NoFocus keeps Tab from stopping on the panel
    // itself.
    ChartPanel(QSize cell, QWidget *parent)
        : QWidget(parent)
        , m_cell(cell)
    {
        setFocusPolicy(Qt::NoFocus);
    }

    // The widget gets its pixel geometry only in resizeEvent, so it has no place until the panel's
    // first resize.
    void place(QWidget *widget, const QRectF &cells)
    {
        m_placed.append({widget, cells});
        extend(cells);
    }
    // Texts and placed widgets grow the extent, but shades and lines do not: these must lie inside
    // the area they cover or they fall outside sizeHint.
    void text(const QString &text, const QRectF &cells, int flags, bool bold = false)
    {
        m_texts.append({text, cells, flags, bold});
        extend(cells);
    }
    void shade(const QRectF &cells) { m_shades.append(cells); }
    void line(const QLineF &cells) { m_lines.append(cells); }

    // Extent in cells times cell size, rounded up, plus two pixels. For example, 21.6 cells of 34
    // px gives ceil(734.4) + 2 = 737, so a line drawn at the far edge (x = 734.4) still lands
    // inside the widget.
    QSize sizeHint() const override
    {
        return QSize(int(std::ceil(m_extent.width() * m_cell.width())) + 2,
                     int(std::ceil(m_extent.height() * m_cell.height())) + 2);
    }
    // Equal to sizeHint, so the layout never squeezes a panel; the scroll area scrolls instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Every placed widget is set again from its cells; toAlignedRect rounds outward to whole
    // pixels, so neighbouring buttons may overlap by one pixel but never leave a gap.
    void resizeEvent(QResizeEvent *) override
    {
        for (const Placed &placed : std::as_const(m_placed))
            placed.widget->setGeometry(toPixels(placed.cells).toAlignedRect());
    }

    // Shading is painted first, lines over it and texts last, so text stays readable over shaded
    // cells. The colours are the palette's text colour at reduced alpha (40, then 110), so they
    // follow light and dark themes.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor shaded = palette().color(QPalette::Text);
        shaded.setAlpha(40);
        for (const QRectF &cells : std::as_const(m_shades))
            painter.fillRect(toPixels(cells), shaded);
        QColor lines = palette().color(QPalette::Text);
        lines.setAlpha(110);
        painter.setPen(QPen(lines, 1));
        for (const QLineF &cells : std::as_const(m_lines))
            painter.drawLine(QLineF(toPixels(cells.p1()), toPixels(cells.p2())));
        painter.setPen(palette().color(QPalette::Text));
        for (const Text &text : std::as_const(m_texts)) {
            QFont font = InterfaceFont::sized(text.bold ? HeadingPixelSize + 1 : NamePixelSize);
            font.setBold(text.bold);
            painter.setFont(font);
            // The 3-pixel inset keeps text off the grid lines. Word wrap is added to every text,
            // so a long place name breaks within its 2-cell width instead of spilling into the
            // next column.
            painter.drawText(toPixels(text.cells).adjusted(3, 0, -3, 0),
                             text.flags | Qt::TextWordWrap, text.text);
        }
    }

private:
    struct Placed
    {
        QWidget *widget;
        QRectF cells;
    };
    struct Text
    {
        QString text;
        QRectF cells;
        int flags;
        bool bold;
    };

    // The extent starts at an empty size and only grows toward the right and bottom, so it always
    // reaches back to the origin.
    void extend(const QRectF &cells)
    {
        m_extent.setWidth(qMax(m_extent.width(), cells.right()));
        m_extent.setHeight(qMax(m_extent.height(), cells.bottom()));
    }
    // For example, cell (2, 1.5) with 34×30-pixel cells maps to the pixel point (68, 45).
    QPointF toPixels(const QPointF &cells) const
    {
        return {cells.x() * m_cell.width(), cells.y() * m_cell.height()};
    }
    QRectF toPixels(const QRectF &cells) const
    {
        return {toPixels(cells.topLeft()), toPixels(cells.bottomRight())};
    }

    QSize m_cell;
    QSizeF m_extent;
    QList<Placed> m_placed;
    QList<Text> m_texts;
    QList<QRectF> m_shades;
    QList<QLineF> m_lines;
};

// Linear search comparing each heading id, read as Latin-1, with id; returns -1 when there is no
// match.
int indexOf(const QList<Phonetics::Heading> &headings, const QString &id)
{
    for (int i = 0; i < headings.size(); ++i) {
        if (id == QLatin1String(headings[i].id))
            return i;
    }
    return -1;
}

// "dental..postalveolar": the first and last place a symbol spans.
std::pair<int, int> placeSpan(const QString &column)
{
    // A plain column has no "..", so it splits into one part and first equals last. If the last
    // end is not found, the span falls back to the first place alone.
    const QStringList ends = column.split(QStringLiteral(".."));
    const int first = indexOf(Phonetics::pulmonicPlaces(), ends.first());
    const int last = indexOf(Phonetics::pulmonicPlaces(), ends.last());
    return {first, last < 0 ? first : last};
}

// Each code point becomes at least four uppercase hex digits, and the digits are joined by
// underscores; code point 0x283 alone gives "Symbole_0283". Each button thus gets an object name
// derived from its symbol.
QString buttonName(const IpaSymbol &symbol)
{
    QStringList codes;
    for (const char32_t code : symbol.symbol.toUcs4())
        codes.append(QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
    return QStringLiteral("Symbole_") + codes.join(QLatin1Char('_'));
}

} // namespace

// The parent may be null when there is no main window; the window is built once and reused until
// it is destroyed.
FntrTableauAPI *FntrTableauAPI::obtain()
{
    if (!theWindow())
        theWindow() = new FntrTableauAPI(FntrKlavoria::existing());
    return theWindow();
}

FntrTableauAPI *FntrTableauAPI::existing()
{
    return theWindow();
}

// Focus goes to the search field, so typing searches at once.
void FntrTableauAPI::showFront()
{
    show();
    raise();
    activateWindow();
    m_champRecherche->setFocus(Qt::OtherFocusReason);
}

// An empty result means the symbol can be played. Only the first character is checked for a
// non-spacing mark, and an empty symbol gets the second reason. Both reasons end in a period,
// which showSymbolMenu removes for the action's text.
QString FntrTableauAPI::whyNotListenable(const QString &symbol)
{
    if (Phonetics::soundOfSymbol(symbol))
        return {};
    const bool mark = !symbol.isEmpty() && symbol.at(0).category() == QChar::Mark_NonSpacing;
    return mark ? QStringLiteral("Un diacritique ne se prononce pas seul.")
                : QStringLiteral("La synthèse vocale ne connaît pas ce son.");
}

// The filter wraps the model before createControls runs, because the results list is given
// m_filter there.
FntrTableauAPI::FntrTableauAPI(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FntrTableauAPI"));
    setWindowTitle(QStringLiteral("Tableau de l'API"));
    setAccessibleName(QStringLiteral("Tableau de l'API"));
    setModal(false);
    m_model = new Phonetics::IpaChartModel(this);
    m_filter = new Phonetics::IpaChartFilter(this);
    m_filter->setSourceModel(m_model);
    createControls();
}

// The stacked widget holds the chart as its first page and the results list as its second. The
// event filters on the search field and the list route their keys through eventFilter.
void FntrTableauAPI::createControls()
{
    auto *layout = new QVBoxLayout(this);

    m_champRecherche = new QLineEdit(this);
    m_champRecherche->setObjectName(QStringLiteral("ChampRecherche"));
    m_champRecherche->setPlaceholderText(
        QStringLiteral("Rechercher un symbole : nom, mot-clé, symbole ou U+0283"));
    m_champRecherche->setAccessibleName(QStringLiteral("Rechercher un symbole"));
    m_champRecherche->setClearButtonEnabled(true);
    m_champRecherche->installEventFilter(this);
    // Every edit refilters and may switch pages (see ChampRechercheChange).
    connect(m_champRecherche, &QLineEdit::textChanged, this, &FntrTableauAPI::ChampRechercheChange);
    layout->addWidget(m_champRecherche);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PagesTableau"));
    layout->addWidget(m_pages, 1);

    m_chartArea = new QScrollArea(m_pages);
    m_chartArea->setObjectName(QStringLiteral("ZoneTableau"));
    // The chart, with all its buttons, is built once here and kept for the life of the window.
    m_chartArea->setWidget(createChart());
    m_chartArea->setWidgetResizable(true);
    m_chartArea->setFocusPolicy(Qt::NoFocus);
    m_pages->addWidget(m_chartArea);

    m_results = new QListView(m_pages);
    m_results->setObjectName(QStringLiteral("ListeResultats"));
    m_results->setAccessibleName(QStringLiteral("Symboles trouvés"));
    m_results->setModel(m_filter);
    m_results->setUniformItemSizes(true);
    m_results->setFont(symbolFont());
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setContextMenuPolicy(Qt::CustomContextMenu);
    m_results->installEventFilter(this);
    connect(m_results, &QListView::clicked, this, &FntrTableauAPI::insertMatch);
    // The view's index belongs to the proxy; it is mapped to the source row, which is used as the
    // index into ipaChart().symbols.
    connect(m_results, &QListView::customContextMenuRequested, this, [this](const QPoint &place) {
        const QModelIndex index = m_results->indexAt(place);
        if (index.isValid())
            showSymbolMenu(m_filter->mapToSource(index).row(), m_results->viewport(), place);
    });
    m_pages->addWidget(m_results);

    // As large as the chart, within the screen.
    const QSize wanted = m_chartArea->widget()->sizeHint()
        + QSize(m_chartArea->verticalScrollBar()->sizeHint().width() + 40, 80);
    // The parent's screen is used when there is one, otherwise the primary screen.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Bounded to 90% of the available area. With no screen, room equals wanted, so nothing is cut.
    // Example: wanted 855×1480 on a 1920×1040 area gives room 1728×936, and the window opens at
    // 855×936.
    const QSize room = screen ? screen->availableSize() * 9 / 10 : wanted;
    resize(wanted.boundedTo(room));
}

// Stores the button at m_buttons[row], so m_buttons must already hold one slot per symbol.
// ClickFocus leaves Tab to the one button that makeTabStop picks. A click inserts with fromMouse
// true; keys reach eventFilter.
QToolButton *FntrTableauAPI::symbolButton(int row, QWidget *parent)
{
    const IpaSymbol &symbol = Phonetics::ipaChart().symbols[row];
    auto *button = new QToolButton(parent);
    button->setObjectName(buttonName(symbol));
    button->setText(symbol.shown());
    button->setAutoRaise(true);
    button->setToolTip(symbol.french);
    button->setAccessibleName(symbol.french);
    button->setAccessibleDescription(symbol.symbol);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, [this, row] { insertRow(row, true); });
    connect(button, &QToolButton::customContextMenuRequested, this,
            [this, row, button](const QPoint &place) { showSymbolMenu(row, button, place); });
    m_buttons[row] = button;
    return button;
}

// Cells are the font's line height plus padding: a height of 22 px gives 34×30-pixel cells.
QWidget *FntrTableauAPI::createChart()
{
    const QList<IpaSymbol> &symbols = Phonetics::ipaChart().symbols;
    m_buttons = QList<QToolButton *>(symbols.size(), nullptr);
    const QFontMetrics metrics(symbolFont());
    const QSize cell(metrics.height() + 12, metrics.height() + 8);

    auto *chart = new QWidget;
    chart->setObjectName(QStringLiteral("Tableau"));
    chart->setFont(symbolFont());
    auto *layout = new QVBoxLayout(chart);

    // Each section opens with its bold title in row 0, 20 cells wide, so its content starts at y =
    // 1.
    const auto newPanel = [&](IpaCategory category) {
        auto *panel = new ChartPanel(cell, chart);
        panel->setObjectName(QStringLiteral("Section%1").arg(int(category)));
        panel->text(Phonetics::categoryTitle(category), QRectF(0, 0, 20, 1),
                    Qt::AlignLeft | Qt::AlignVCenter, true);
        layout->addWidget(panel, 0, Qt::AlignLeft);
        return panel;
    };

    // Pulmonic consonants: manner by place, voiceless left, voiced right.
    {
        ChartPanel *panel = newPanel(IpaCategory::Pulmonic);
        const auto &manners = Phonetics::pulmonicManners();
        const auto &places = Phonetics::pulmonicPlaces();
        // Title row (1 cell) plus the place heading row (1.6 cells): manner rows start at 2.6.
        const qreal top = 1 + PlaceRow;
        // Each place is two cells wide; half 0 is the voiceless side, half 1 the voiced side.
        const auto cellRect = [&](int manner, int place, qreal half, qreal halves) {
            return QRectF(MannerColumn + place * 2 + half, top + manner, halves, 1);
        };
        for (int p = 0; p < places.size(); ++p)
            panel->text(QString::fromUtf8(places[p].french), QRectF(MannerColumn + p * 2, 1, 2, PlaceRow),
                        Qt::AlignCenter);
        for (int m = 0; m < manners.size(); ++m)
            panel->text(QString::fromUtf8(manners[m].french), QRectF(0, top + m, MannerColumn, 1),
                        Qt::AlignLeft | Qt::AlignVCenter);
        // Which places of a manner hold a symbol of their own: a symbol
        // spanning several places takes them only where they are empty.
        QSet<std::pair<int, int>> own;
        // Records (manner, place) pairs that hold a single-place symbol; a spanning symbol may not
        // extend over these.
        for (const IpaSymbol &symbol : symbols) {
            if (symbol.category == IpaCategory::Pulmonic && !symbol.column.contains(QStringLiteral("..")))
                own.insert({indexOf(manners, symbol.row), indexOf(places, symbol.column)});
        }
        QSet<std::pair<int, int>> joined; // cells merged into a spanning one
        for (int row = 0; row < symbols.size(); ++row) {
            const IpaSymbol &symbol = symbols[row];
            if (symbol.category != IpaCategory::Pulmonic)
                continue;
            const int manner = indexOf(manners, symbol.row);
            auto [first, last] = placeSpan(symbol.column);
            const int home = indexOf(places, QStringLiteral("alveolar"));
            // The span grows outward from the alveolar place and stops before any place owned in
            // this manner or at the span's ends. Example: a span over places 3–5 with alveolar at
            // 4 and place 3 owned gives from = 4 and to = 5, a two-place cell, and (manner, 5)
            // joined.
            if (first != last) {
                int from = home, to = home;
                while (from > first && !own.contains({manner, from - 1}))
                    --from;
                while (to < last && !own.contains({manner, to + 1}))
                    ++to;
                first = from;
                last = to;
                // Every place after the first in a merged cell loses its left border below.
                for (int p = first + 1; p <= last; ++p)
                    joined.insert({manner, p});
            }
            // A wide cell shows its symbols where its own place is.
            const int shownAt = first == last ? first : home;
            // Voiced symbols go in the right half and all others in the left; a spanning symbol is
            // shown at the alveolar column.
            const bool voiced = symbol.side == QLatin1String("voiced");
            panel->place(symbolButton(row, panel), cellRect(manner, shownAt, voiced ? 1 : 0, 1));
        }
        // "both" shades the whole two-cell place; otherwise only the named half is shaded.
        for (const Phonetics::ImpossibleCell &impossible : Phonetics::ipaChart().impossible) {
            const int manner = indexOf(manners, impossible.row);
            const int place = indexOf(places, impossible.column);
            if (impossible.side == QLatin1String("both"))
                panel->shade(cellRect(manner, place, 0, 2));
            else
                panel->shade(cellRect(manner, place, impossible.side == QLatin1String("voiced") ? 1 : 0, 1));
        }
        // The grid's lines, with no line inside a merged cell.
        const qreal right = MannerColumn + places.size() * 2;
        // Horizontal lines at every manner boundary, top and bottom included, across the full
        // width.
        for (int m = 0; m <= manners.size(); ++m)
            panel->line(QLineF(0, top + m, right, top + m));
        // Top edge of the place heading row.
        panel->line(QLineF(0, 1, right, 1));
        // Vertical lines run through the whole heading row at every place boundary, but per manner
        // they are drawn only where the cell is not joined to its left neighbour.
        for (int p = 0; p <= places.size(); ++p) {
            const qreal x = MannerColumn + p * 2;
            panel->line(QLineF(x, 1, x, top));
            for (int m = 0; m < manners.size(); ++m) {
                if (!joined.contains({m, p}))
                    panel->line(QLineF(x, top + m, x, top + m + 1));
            }
        }
        // Left edge of the manner column, from the headings down to the last manner.
        panel->line(QLineF(0, 1, 0, top + manners.size()));
    }

    // Lists of symbols with their names, in groups, in columns.
    const auto listSection = [&](IpaCategory category) {
        // Symbols of the category are laid out in their chart order; a new group starts whenever
        // the row id changes, so a group that comes back later gets its heading painted again.
        ChartPanel *panel = newPanel(category);
        qreal y = 1;
        QString group;
        int column = 0;
        for (int row = 0; row < symbols.size(); ++row) {
            const IpaSymbol &symbol = symbols[row];
            if (symbol.category != category)
                continue;
            if (symbol.row != group) {
                group = symbol.row;
                // A partly filled row is closed first. With three columns, a group of four ends
                // with one symbol on its second line, and the next group starts one line lower.
                if (column != 0)
                    y += 1;
                column = 0;
                const QString title = groupTitles().value(group);
                if (!title.isEmpty()) {
                    // The heading is 0.8 cells high, and the entries start 0.9 cells below it.
                    panel->text(title, QRectF(0, y, ListColumns * (1 + NameWidth), 0.8),
                                Qt::AlignLeft | Qt::AlignBottom);
                    y += 0.9;
                }
            }
            // Column 0, 1 and 2 start at x = 0, 7.2 and 14.4.
            const qreal x = column * (1 + NameWidth);
            panel->place(symbolButton(row, panel), QRectF(x, y, 1, 1));
            panel->text(symbol.french, QRectF(x + 1, y, NameWidth, 1), Qt::AlignLeft | Qt::AlignVCenter);
            if (++column == ListColumns) {
                column = 0;
                y += 1;
            }
        }
    };
    listSection(IpaCategory::NonPulmonic);
    listSection(IpaCategory::Other);

    // Vowels on the quadrilateral, the rounded one right of each pair.
    {
        ChartPanel *panel = newPanel(IpaCategory::Vowel);
        const auto &heights = Phonetics::vowelHeights();
        const auto &backs = Phonetics::vowelBacknesses();
        // steps is the last height's index; it scales the slant of the front edge.
        const int steps = int(heights.size()) - 1;
        const auto yOf = [&](int height) { return QuadTop + 0.5 + height * QuadRowStep; };
        const auto frontOf = [&](int height) {
            // Example with seven heights (steps = 6): height 3 gives 4.5 + 12 * 0.4 * 3 / 6 = 6.9
            // cells.
            return QuadLeft + QuadWidth * QuadOpenFront * height / steps;
        };
        const qreal back = QuadLeft + QuadWidth;
        // Example at height 0: the front is at 4.5 and the back at 16.5, so "central" gives 4.5 +
        // 12 * 0.5 = 10.5.
        const auto xOf = [&](int height, const QString &backness) {
            return frontOf(height) + (back - frontOf(height)) * backnessFractions().value(backness);
        };
        // Top and bottom sides, each from the front edge at that height to the back.
        for (int h : {0, steps}) {
            panel->line(QLineF(frontOf(h), yOf(h), back, yOf(h)));
        }
        // Slanted front side, then vertical back side.
        panel->line(QLineF(frontOf(0), yOf(0), frontOf(steps), yOf(steps)));
        panel->line(QLineF(back, yOf(0), back, yOf(steps)));
        // Inner horizontal lines at the close-mid and open-mid heights.
        for (const char *id : {"close-mid", "open-mid"}) {
            const int h = indexOf(heights, QString::fromLatin1(id));
            panel->line(QLineF(frontOf(h), yOf(h), back, yOf(h)));
        }
        // The central line follows the slant, from the central point at the top to the central
        // point at the bottom.
        panel->line(QLineF(xOf(0, QStringLiteral("central")), yOf(0),
                           xOf(steps, QStringLiteral("central")), yOf(steps)));
        for (int h = 0; h < heights.size(); ++h) {
            // Heights with an empty name get no label.
            if (*heights[h].french)
                panel->text(QString::fromUtf8(heights[h].french),
                            QRectF(0, yOf(h) - 0.5, QuadLeft - 1.3, 1), Qt::AlignRight | Qt::AlignVCenter);
        }
        // Each backness name is centred, 4 cells wide, over that backness's position on the top
        // row.
        for (const auto &backness : backs) {
            if (*backness.french)
                panel->text(QString::fromUtf8(backness.french),
                            QRectF(xOf(0, QString::fromLatin1(backness.id)) - 2, QuadTop - 0.7, 4, 0.7),
                            Qt::AlignCenter);
        }
        for (int row = 0; row < symbols.size(); ++row) {
            const IpaSymbol &symbol = symbols[row];
            if (symbol.category != IpaCategory::Vowel)
                continue;
            const int h = indexOf(heights, symbol.row);
            const qreal x = xOf(h, symbol.column);
            // The point x lies between the two symbols of a pair: a rounded vowel covers x to x+1,
            // an unrounded one x-1 to x, and any other is centred on x.
            const qreal left = symbol.side == QLatin1String("rounded") ? x
                : symbol.side == QLatin1String("unrounded")            ? x - 1
                                                                       : x - 0.5;
            panel->place(symbolButton(row, panel), QRectF(left, yOf(h) - 0.5, 1, 1));
        }
    }

    // These sections follow the vowels, in this order down the chart.
    listSection(IpaCategory::Suprasegmental);
    listSection(IpaCategory::Diacritic);
    listSection(IpaCategory::Tone);
    listSection(IpaCategory::ExtIpa);
    layout->addStretch(1);

    // Tab comes into the chart once, at its first symbol; arrows go on.
    for (QToolButton *button : std::as_const(m_buttons)) {
        // Only the first non-null button becomes the initial Tab stop.
        if (button) {
            makeTabStop(button);
            break;
        }
    }
    return chart;
}

// At most one chart button has StrongFocus at a time; the previous one goes back to ClickFocus, so
// Tab returns to the last symbol used.
void FntrTableauAPI::makeTabStop(QToolButton *button)
{
    if (m_tabStop == button)
        return;
    if (m_tabStop)
        m_tabStop->setFocusPolicy(Qt::ClickFocus);
    m_tabStop = button;
    m_tabStop->setFocusPolicy(Qt::StrongFocus);
}

// Compares button centres in chart coordinates. A candidate must lie at least one pixel ahead in
// the key's direction, and sideways offset costs four times as much. Going right, a button 40 px
// ahead in line scores 40 and one 30 px ahead and 20 px lower scores 110, so the first wins.
bool FntrTableauAPI::moveAmongSymbols(QToolButton *from, int key)
{
    const QWidget *chart = m_chartArea->widget();
    const QPointF origin = from->mapTo(chart, from->rect().center());
    QToolButton *best = nullptr;
    qreal bestScore = 0;
    for (QToolButton *button : std::as_const(m_buttons)) {
        if (!button || button == from)
            continue;
        const QPointF d = button->mapTo(chart, button->rect().center()) - origin;
        qreal along = 0, across = 0;
        switch (key) {
        case Qt::Key_Right: along = d.x(); across = d.y(); break;
        case Qt::Key_Left: along = -d.x(); across = d.y(); break;
        case Qt::Key_Down: along = d.y(); across = d.x(); break;
        case Qt::Key_Up: along = -d.y(); across = d.x(); break;
        default: return false;
        }
        if (along < 1)
            continue;
        // Keep to the line or column first.
        const qreal score = along + 4 * std::abs(across);
        if (!best || score < bestScore) {
            best = button;
            bestScore = score;
        }
    }
    // An arrow with nothing ahead is still consumed, so focus stays put.
    if (!best)
        return true;
    best->setFocus(Qt::OtherFocusReason);
    return true;
}

bool FntrTableauAPI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_champRecherche && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return inserts the first match only for a non-blank query. The key is consumed either
        // way, so it never reaches the dialog's own Return handling.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_filter->rowCount() > 0 && !m_champRecherche->text().trimmed().isEmpty())
                insertRow(m_filter->mapToSource(m_filter->index(0, 0)).row(), false);
            return true;
        }
        // Down moves from the field into the results, selecting the first one, only while the
        // results page is showing.
        if (key->key() == Qt::Key_Down && m_pages->currentWidget() == m_results
            && m_filter->rowCount() > 0) {
            m_results->setFocus(Qt::OtherFocusReason);
            m_results->setCurrentIndex(m_filter->index(0, 0));
            return true;
        }
        return false;
    }
    if (watched == m_results && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return inserts the current result; it is consumed even when nothing is current.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_results->currentIndex().isValid())
                insertMatch(m_results->currentIndex());
            return true;
        }
        return false;
    }
    // Past this point only the chart's own buttons are handled; anything else goes to the base
    // filter.
    auto *button = qobject_cast<QToolButton *>(watched);
    if (!button || !m_buttons.contains(button))
        return QDialog::eventFilter(watched, event);
    // The focused button becomes the Tab stop and is scrolled into view.
    if (event->type() == QEvent::FocusIn) {
        makeTabStop(button);
        m_chartArea->ensureWidgetVisible(button);
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_Space) {
            // Auto-repeat is ignored, so holding the key inserts once; insertion passes fromMouse
            // false, so focus stays in the chart.
            if (!key->isAutoRepeat())
                insertRow(int(m_buttons.indexOf(button)), false);
            return true;
        }
        // Only keys without modifiers, or with the keypad modifier only, go to moveAmongSymbols;
        // it returns false for non-arrow keys, which then proceed normally.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            return moveAmongSymbols(button, key->key());
    } else if (event->type() == QEvent::KeyRelease) {
        // Space is taken on its press: no click on its release too.
        return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    }
    return QDialog::eventFilter(watched, event);
}

// The query is passed as typed, but the page depends on the trimmed text, so a query of spaces
// alone keeps the chart showing.
void FntrTableauAPI::ChampRechercheChange(const QString &text)
{
    m_filter->setQuery(text);
    m_pages->setCurrentWidget(text.trimmed().isEmpty() ? static_cast<QWidget *>(m_chartArea)
                                                       : m_results);
}

// Maps the proxy index to the source row, the symbol's index.
void FntrTableauAPI::insertMatch(const QModelIndex &index)
{
    if (index.isValid())
        insertRow(m_filter->mapToSource(index).row(), false);
}

// Nothing happens when the main window is gone or the row lies outside the symbol list.
void FntrTableauAPI::insertRow(int row, bool fromMouse)
{
    FntrKlavoria *window = FntrKlavoria::existing();
    if (!window || row < 0 || row >= Phonetics::ipaChart().symbols.size())
        return;
    window->insertIpaSymbol(Phonetics::ipaChart().symbols[row].symbol);
    // A click goes on with typing in the field; the keyboard stays here,
    // where it was choosing.
    if (fromMouse)
        window->activateWindow();
}

// The menu deletes itself on close. The action's lambda copies the symbol and looks up the main
// window again when triggered, since that window may close while the menu is open.
void FntrTableauAPI::showSymbolMenu(int row, QWidget *over, const QPoint &place)
{
    const QString symbol = Phonetics::ipaChart().symbols[row].symbol;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuSymbole"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    QAction *listen = menu->addAction(QStringLiteral("Écouter"));
    listen->setObjectName(QStringLiteral("SymboleEcouter"));
    FntrKlavoria *window = FntrKlavoria::existing();
    const QString reason = window ? whyNotListenable(symbol)
                                  : QStringLiteral("La fenêtre principale est fermée.");
    listen->setEnabled(reason.isEmpty());
    listen->setToolTip(reason);
    listen->setStatusTip(reason);
    if (!reason.isEmpty())
        listen->setText(QStringLiteral("Écouter (") + reason.chopped(1) + QLatin1Char(')'));
    connect(listen, &QAction::triggered, this, [symbol] {
        FntrKlavoria *window = FntrKlavoria::existing();
        const auto sound = Phonetics::soundOfSymbol(symbol);
        if (window && sound)
            window->speechCommands()->player()->speak(
                {{Phonetics::SpeechEngine::Input::Mnemonics, sound->language, sound->mnemonics}});
    });
    // place is in the coordinates of over, so it is mapped to the screen for the popup.
    menu->popup(over->mapToGlobal(place));
}

// Escape goes through close(), so closeEvent clears the search as it does for the close button.
void FntrTableauAPI::reject()
{
    close();
}

void FntrTableauAPI::closeEvent(QCloseEvent *event)
{
    // Nothing to keep: the next opening starts with an empty search.
    m_champRecherche->clear();
    // The constructor sets no WA_DeleteOnClose, so accepting only hides the window and obtain()
    // reuses it with its built chart.
    event->accept();
}
