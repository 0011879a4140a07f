// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/IpaChart.h"

#include <QFile>
#include <QHash>

namespace Phonetics {

namespace {

// This base carries a combining mark so that shown() can display the mark on its own.
constexpr char16_t DottedCircle = 0x25CC;

// Maps the second field of a chart line to its category; the hash is built once, on first use.
const QHash<QString, IpaCategory> &categoryIds()
{
    static const QHash<QString, IpaCategory> ids = {
        {QStringLiteral("pulmonic"), IpaCategory::Pulmonic},
        {QStringLiteral("non-pulmonic"), IpaCategory::NonPulmonic},
        {QStringLiteral("other"), IpaCategory::Other},
        {QStringLiteral("vowel"), IpaCategory::Vowel},
        {QStringLiteral("suprasegmental"), IpaCategory::Suprasegmental},
        {QStringLiteral("diacritic"), IpaCategory::Diacritic},
        {QStringLiteral("tone"), IpaCategory::Tone},
        {QStringLiteral("extipa"), IpaCategory::ExtIpa},
    };
    return ids;
}

// "-" in the table stands for an empty field.
QString field(const QString &value)
{
    return value == QLatin1String("-") ? QString() : value;
}

bool isMark(char32_t code)
{
    const auto category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// Each line has eight tab-separated fields: hex code points, a category (or "impossible"), row,
// column, side, French name, English name and comma-separated keywords. symbols, searchWords and
// codes are appended together, so one index names the same symbol in all three lists. load is
// called by ipaChart and nowhere else here.
IpaChart load()
{
    IpaChart chart;
    QFile file(QStringLiteral(":/ipa-chart.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("The IPA chart is missing from the program's resources");
    // Text mode turns CRLF into '\n' on the platforms where it applies, so splitting on '\n' also
    // handles those files.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The table test refuses a malformed line, so this cannot ship.
        Q_ASSERT(fields.size() == 8);
        if (fields.size() != 8)
            continue;
        // An "impossible" line marks a row, column and side with no symbol; it is never listed as
        // a symbol.
        if (fields[1] == QLatin1String("impossible")) {
            chart.impossible.append({fields[2], fields[3], fields[4]});
            continue;
        }
        const auto category = categoryIds().constFind(fields[1]);
        Q_ASSERT(category != categoryIds().cend());
        if (category == categoryIds().cend())
            continue;
        IpaSymbol symbol;
        QList<char32_t> codes;
        // Hex values that are invalid, zero or beyond U+10FFFF are skipped one by one. A line left
        // with no code at all is dropped.
        for (const QString &hex : fields[0].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const uint code = hex.toUInt(&ok, 16);
            Q_ASSERT(ok && code > 0 && code <= 0x10FFFF);
            if (!ok || code == 0 || code > 0x10FFFF)
                continue;
            codes.append(char32_t(code));
        }
        if (codes.isEmpty())
            continue;
        // The symbol is stored in NFC, as IpaQuery stores its text, so that an exact match
        // compares like with like.
        symbol.symbol =
            QString::fromUcs4(codes.constData(), codes.size()).normalized(QString::NormalizationForm_C);
        symbol.category = *category;
        symbol.row = field(fields[2]);
        symbol.column = field(fields[3]);
        symbol.side = field(fields[4]);
        symbol.french = fields[5];
        symbol.english = fields[6];
        for (const QString &keyword : field(fields[7]).split(QLatin1Char(','), Qt::SkipEmptyParts))
            symbol.keywords.append(keyword.trimmed());
        // Search words come from both names and every keyword. Duplicates are removed so that each
        // word is tested only once in matches().
        QStringList words = searchWordsOf(symbol.french) + searchWordsOf(symbol.english);
        for (const QString &keyword : std::as_const(symbol.keywords))
            words += searchWordsOf(keyword);
        words.removeDuplicates();
        chart.symbols.append(symbol);
        chart.searchWords.append(words);
        chart.codes.append(codes);
    }
    return chart;
}

// A non-ASCII character is swapped for 'g', which isxdigit rejects, so that isxdigit only ever
// sees ASCII. Empty text gives true, but codePointOf rules it out first.
bool isHex(QStringView text)
{
    for (const QChar c : text) {
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'g'))
            return false;
    }
    return true;
}

// "U+0283", "u+283" or a bare "0283": the code point, or 0. A bare word must
// hold four to six hex digits and a decimal one, so that names ("face",
// "bab") are never read as code points.
char32_t codePointOf(QStringView text)
{
    // "U+" alone has size 2, so it keeps its prefix here and then fails isHex. For example,
    // "u+283" gives 0x283 even with three digits, "face" gives 0 because it has no decimal digit,
    // and "12" gives 0 because it is too short.
    bool prefixed = false;
    if (text.size() > 2 && (text.startsWith(u"U+") || text.startsWith(u"u+"))) {
        text = text.mid(2);
        prefixed = true;
    }
    if (text.isEmpty() || text.size() > 6 || !isHex(text))
        return 0;
    if (!prefixed) {
        const bool digit = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        if (text.size() < 4 || !digit)
            return 0;
    }
    bool ok = false;
    const uint code = text.toUInt(&ok, 16);
    return ok && code <= 0x10FFFF ? char32_t(code) : 0;
}

} // namespace

// When the first character is a high surrogate followed by another, the two are joined into one
// code point, so marks outside the BMP are recognised too.
bool IpaSymbol::combining() const
{
    return !symbol.isEmpty() && isMark(symbol.at(0).isHighSurrogate() && symbol.size() > 1
                                           ? QChar::surrogateToUcs4(symbol.at(0), symbol.at(1))
                                           : symbol.at(0).unicode());
}

// A combining symbol gets a dotted circle before it. Each of the three tie bars gets a second
// circle after it as well, so U+0361 shows as circle, bar, circle.
QString IpaSymbol::shown() const
{
    if (!combining())
        return symbol;
    // A double mark (the tie bars) joins two bases.
    const bool joins = symbol == QStringView(u"\u0361") || symbol == QStringView(u"\u035C")
        || symbol == QStringView(u"\u0362");
    return QChar(DottedCircle) + symbol + (joins ? QString(QChar(DottedCircle)) : QString());
}

// Each code point is padded to at least four hex digits and upper-cased, so 0x283 gives "U+0283".
// Several code points are joined by spaces.
QString IpaSymbol::codePoints() const
{
    QStringList out;
    for (const char32_t code : symbol.toUcs4())
        out.append(QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
    return out.join(QLatin1Char(' '));
}

// The chart is loaded once, on first use. A function-local static is initialised only once, even
// if several threads call this at the same time.
const IpaChart &ipaChart()
{
    static const IpaChart chart = load();
    return chart;
}

const QList<IpaCategory> &ipaCategories()
{
    static const QList<IpaCategory> order = {
        IpaCategory::Pulmonic,       IpaCategory::NonPulmonic, IpaCategory::Other,
        IpaCategory::Vowel,          IpaCategory::Suprasegmental, IpaCategory::Diacritic,
        IpaCategory::Tone,           IpaCategory::ExtIpa,
    };
    return order;
}

// A value outside the enum falls through to an empty title.
QString categoryTitle(IpaCategory category)
{
    switch (category) {
    case IpaCategory::Pulmonic:
        return QStringLiteral("Consonnes (pulmoniques)");
    case IpaCategory::NonPulmonic:
        return QStringLiteral("Consonnes (non pulmoniques)");
    case IpaCategory::Other:
        return QStringLiteral("Autres symboles");
    case IpaCategory::Vowel:
        return QStringLiteral("Voyelles");
    case IpaCategory::Suprasegmental:
        return QStringLiteral("Suprasegmentaux");
    case IpaCategory::Diacritic:
        return QStringLiteral("Diacritiques");
    case IpaCategory::Tone:
        return QStringLiteral("Tons et accents de mot");
    case IpaCategory::ExtIpa:
        return QStringLiteral("Extensions pour la parole pathologique (extIPA)");
    }
    return {};
}

const QList<Heading> &pulmonicManners()
{
    static const QList<Heading> manners = {
        {"plosive", "Occlusive"},
        {"nasal", "Nasale"},
        {"trill", "Roulée"},
        {"tap", "Battue"},
        {"fricative", "Fricative"},
        {"lateral-fricative", "Fricative latérale"},
        {"approximant", "Spirante"},
        {"lateral-approximant", "Spirante latérale"},
    };
    return manners;
}

const QList<Heading> &pulmonicPlaces()
{
    static const QList<Heading> places = {
        {"bilabial", "Bilabiale"},     {"labiodental", "Labio-dentale"},
        {"dental", "Dentale"},         {"alveolar", "Alvéolaire"},
        {"postalveolar", "Post-alvéolaire"}, {"retroflex", "Rétroflexe"},
        {"palatal", "Palatale"},       {"velar", "Vélaire"},
        {"uvular", "Uvulaire"},        {"pharyngeal", "Pharyngale"},
        {"glottal", "Glottale"},
    };
    return places;
}

// The in-between heights have no French label, only an identifier.
const QList<Heading> &vowelHeights()
{
    static const QList<Heading> heights = {
        {"close", "Fermée"},        {"near-close", ""},   {"close-mid", "Mi-fermée"},
        {"mid", ""},                {"open-mid", "Mi-ouverte"}, {"near-open", ""},
        {"open", "Ouverte"},
    };
    return heights;
}

const QList<Heading> &vowelBacknesses()
{
    static const QList<Heading> backnesses = {
        {"front", "Antérieure"}, {"near-front", ""}, {"central", "Centrale"},
        {"near-back", ""},       {"back", "Postérieure"},
    };
    return backnesses;
}

// Text is decomposed, then every mark that directly follows a letter or digit is dropped, then it
// is case-folded. For example, "É" gives "e", while a lone U+0303 stays as it is because nothing
// comes before it. A mark after another mark is kept.
QString foldForSearch(QStringView text)
{
    QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : std::as_const(decomposed)) {
        // A combining mark typed alone is a query for that mark: keep it.
        if (isMark(c.unicode()) && !out.isEmpty() && out.back().isLetterOrNumber())
            continue;
        out += c;
    }
    return out.toCaseFolded();
}

QStringList searchWordsOf(QStringView text)
{
    const QString folded = foldForSearch(text);
    QStringList words;
    qsizetype start = -1;
    // The loop runs one step past the end so that a word reaching the end of the text is still
    // closed. For example, "Mi-fermée" gives "mi" and "fermee".
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool inWord = i < folded.size() && folded.at(i).isLetterOrNumber();
        if (inWord && start < 0)
            start = i;
        else if (!inWord && start >= 0) {
            words.append(folded.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}

// Blank text returns early and leaves every member default. Otherwise the text is kept three ways:
// as an NFC symbol, as a code point (0 when it is none) and as search words.
IpaQuery::IpaQuery(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    m_symbol = trimmed.normalized(QString::NormalizationForm_C);
    m_code = codePointOf(trimmed);
    m_words = searchWordsOf(trimmed);
}

// The tests run cheapest first: out of range, empty query, exact symbol, then a code point equal
// to a symbol made of exactly one code. Last, every query word has to be the prefix of some word
// of the symbol, so "voy fer" matches words "voyelle" and "fermee". A query that gives no words
// matches only through the earlier tests.
bool IpaQuery::matches(int index) const
{
    const IpaChart &chart = ipaChart();
    if (index < 0 || index >= chart.symbols.size())
        return false;
    if (isEmpty())
        return true;
    if (chart.symbols[index].symbol == m_symbol)
        return true;
    if (m_code && chart.codes[index].size() == 1 && chart.codes[index].first() == m_code)
        return true;
    if (m_words.isEmpty())
        return false;
    const QStringList &words = chart.searchWords[index];
    for (const QString &wanted : m_words) {
        const bool found = std::any_of(words.cbegin(), words.cend(),
                                       [&wanted](const QString &word) { return word.startsWith(wanted); });
        if (!found)
            return false;
    }
    return true;
}

IpaChartModel::IpaChartModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// The model is a flat list: a valid parent has no children.
int IpaChartModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ipaChart().symbols.size());
}

// Rows are chart indices. The accessible description and SymbolRole both give the raw symbol,
// without the dotted circles that DisplayRole adds.
QVariant IpaChartModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= ipaChart().symbols.size())
        return {};
    const IpaSymbol &symbol = ipaChart().symbols[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return symbol.shown();
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return symbol.french;
    case Qt::AccessibleDescriptionRole:
    case SymbolRole:
        return symbol.symbol;
    case EnglishRole:
        return symbol.english;
    case CategoryRole:
        return int(symbol.category);
    default:
        return {};
    }
}

IpaChartFilter::IpaChartFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

// invalidateFilter makes the proxy run filterAcceptsRow again on every row with the new query.
void IpaChartFilter::setQuery(const QString &text)
{
    m_query = IpaQuery(text);
    invalidateFilter();
}

// Only DisplayRole changes here: it shows the symbol, an em space and the French name. Every other
// role comes from the source model unchanged.
QVariant IpaChartFilter::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QSortFilterProxyModel::data(index, role);
    const int row = mapToSource(index).row();
    if (row < 0 || row >= ipaChart().symbols.size())
        return {};
    const IpaSymbol &symbol = ipaChart().symbols[row];
    return symbol.shown() + QStringLiteral("\u2003") + symbol.french;
}

// The source rows are the chart's indices, since the source model lists ipaChart().symbols in
// order.
bool IpaChartFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The chart's own rows: no model data to go through.
    return m_query.matches(sourceRow);
}

} // namespace Phonetics
