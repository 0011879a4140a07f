// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole IPA chart as data: every symbol with its place in the chart, its
// French and English names and the keywords it is searched by. The table is
// resources/ipa-chart.tsv; the chart window draws itself from the model
// below, and search runs on the same data.

#include <QAbstractListModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Phonetics {

enum class IpaCategory {
    Pulmonic,
    NonPulmonic,
    Other,
    Vowel,
    Suprasegmental,
    Diacritic,
    Tone,
    ExtIpa,
};

struct IpaSymbol
{
    QString symbol; // NFC, as inserted
    IpaCategory category = IpaCategory::Other;
    // Pulmonic: manner, place ("a..b" spans places) and half of the cell
    // ("voiceless", "voiced"). Vowel: height, backness and rounding. Other
    // categories: row is the group within the section; column and side "".
    QString row;
    QString column;
    QString side;
    QString french;
    QString english;
    QStringList keywords;

    // Attaches to the character before it rather than standing alone.
    bool combining() const;
    // As the chart shows it: a combining mark on a dotted circle.
    QString shown() const;
    // "U+0283", space-separated when there are several.
    QString codePoints() const;
};

// A shaded cell of the pulmonic grid: an articulation judged impossible.
struct ImpossibleCell
{
    QString row;
    QString column;
    QString side; // "voiceless", "voiced" or "both"
};

struct IpaChart
{
    QList<IpaSymbol> symbols; // in chart order
    QList<ImpossibleCell> impossible;
    // Search words of each symbol, in the order of symbols (see IpaQuery).
    QList<QStringList> searchWords;
    QList<QList<char32_t>> codes;
};

// Read once from the program's resources.
const IpaChart &ipaChart();

// The sections in the order the window shows them, with their French titles.
const QList<IpaCategory> &ipaCategories();
QString categoryTitle(IpaCategory category);
// The places of the pulmonic grid and the vowel quadrilateral, in order,
// with their French headings.
struct Heading
{
    const char *id;
    const char *french;
};
const QList<Heading> &pulmonicManners();
const QList<Heading> &pulmonicPlaces();
const QList<Heading> &vowelHeights();
const QList<Heading> &vowelBacknesses();

// Lower case without accents, for matching as users type.
QString foldForSearch(QStringView text);
// The folded words of a text: runs of letters and digits.
QStringList searchWordsOf(QStringView text);

// What a user typed in the search field. Each of its words must begin a word
// of the symbol's French or English name or keywords, in any order; the
// symbol itself, or its code point ("U+0283", "0283"), matches too.
class IpaQuery
{
public:
    explicit IpaQuery(const QString &text = {});
    bool isEmpty() const { return m_words.isEmpty() && m_symbol.isEmpty(); }
    bool matches(int index) const; // a row of ipaChart().symbols

private:
    QStringList m_words;
    QString m_symbol;
    char32_t m_code = 0; // 0: the query is no code point
};

// The chart as a list model, one row a symbol in chart order.
class IpaChartModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        SymbolRole = Qt::UserRole + 1, // the text inserted
        EnglishRole,
        CategoryRole,
    };

    explicit IpaChartModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The matches of a query, in chart order, over an IpaChartModel. Each
// match shows its symbol and its French name.
class IpaChartFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit IpaChartFilter(QObject *parent = nullptr);
    void setQuery(const QString &text);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    IpaQuery m_query;
};

} // namespace Phonetics
