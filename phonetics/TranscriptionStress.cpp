// SPDX-License-Identifier: GPL-3.0-or-later
// English stress as British dictionaries mark it: before the syllable, not
// before the vowel as the speech engine does.

#include "phonetics/Transcription.h"

#include <QSet>

namespace Phonetics {

namespace {

constexpr QChar Primary(0x02C8);
constexpr QChar Secondary(0x02CC);
constexpr QChar Syllabic(0x0329);

bool isVowel(QChar c)
{
    static const QString vowels = QString::fromUtf8("iɪeɛæaɑɒɔoʊuʌɜəɐᵻyøœɚɝː");
    return vowels.contains(c) || c == QChar(0x0303);
}

// The onsets English allows, beyond any single consonant but ŋ: a syllable
// starts with the longest of these the consonants before its vowel end with.
const QSet<QString> &clusters()
{
    static const QSet<QString> onsets = [] {
        QSet<QString> set;
        for (const char *onset : {
                 // obstruent + r
                 "pr", "br", "tr", "dr", "kr", "gr", "fr", "θr", "ʃr",
                 // obstruent + l
                 "pl", "bl", "kl", "gl", "fl", "sl",
                 // consonant + j (pure, tune, music, new, view, huge)
                 "pj", "bj", "tj", "dj", "kj", "gj", "mj", "nj", "fj", "vj", "hj", "lj", "sj",
                 "θj", "zj",
                 // consonant + w (quick, twin, dwell, sweet, thwart)
                 "kw", "gw", "tw", "dw", "sw", "θw",
                 // s + stop or nasal
                 "sp", "st", "sk", "sm", "sn", "sf",
                 // three consonants: s + stop + liquid or glide
                 "spr", "str", "skr", "spl", "skl", "skw", "spj", "skj", "stj", "smj"})
            set.insert(QString::fromUtf8(onset));
        return set;
    }();
    return onsets;
}

// The consonants of a cluster, an affricate being one.
QStringList consonants(QStringView cluster)
{
    QStringList list;
    for (qsizetype i = 0; i < cluster.size(); ++i) {
        if ((cluster[i] == QLatin1Char('t') || cluster[i] == QLatin1Char('d'))
            && i + 1 < cluster.size()
            && (cluster[i + 1] == QChar(0x0283) || cluster[i + 1] == QChar(0x0292))) {
            list.append(cluster.mid(i, 2).toString());
            ++i;
        } else {
            list.append(QString(cluster[i]));
        }
    }
    return list;
}

// How many of the cluster's last consonants start the next syllable.
qsizetype onsetLength(const QStringList &cluster)
{
    for (qsizetype n = qMin<qsizetype>(cluster.size(), 3); n >= 2; --n) {
        QString onset = cluster.mid(cluster.size() - n).join(QString());
        // The engine's letters for r and g.
        onset.replace(QChar(0x0279), QLatin1Char('r')).replace(QChar(0x0261), QLatin1Char('g'));
        if (clusters().contains(onset))
            return n;
    }
    if (cluster.isEmpty() || cluster.back() == QString(QChar(0x014B)))
        return 0;
    return 1;
}

} // namespace

QString stressBeforeSyllable(QStringView ipa)
{
    // Vowels and marks are each kept with their position; nuclei are runs
    // of vowels, or a syllabic consonant.
    QString sounds;
    QList<QChar> markBefore; // the mark before each character of `sounds`
    QChar pending;
    for (const QChar c : ipa) {
        if (c == Primary || c == Secondary) {
            pending = c;
            continue;
        }
        sounds += c;
        markBefore.append(pending);
        pending = QChar();
    }
    const auto nucleusAt = [&](qsizetype i) {
        return isVowel(sounds[i]) || (i + 1 < sounds.size() && sounds[i + 1] == Syllabic)
            || sounds[i] == Syllabic;
    };
    // The start of each nucleus, and its mark (the engine's: before it).
    struct Nucleus
    {
        qsizetype start;
        qsizetype end;
        QChar mark;
    };
    QList<Nucleus> nuclei;
    for (qsizetype i = 0; i < sounds.size(); ++i) {
        if (!nucleusAt(i))
            continue;
        // A mark inside a run of vowels starts a new nucleus (create: kriːˈeɪt).
        if (!nuclei.isEmpty() && nuclei.back().end == i && markBefore[i].isNull()) {
            nuclei.back().end = i + 1;
            continue;
        }
        nuclei.append({i, i + 1, markBefore[i]});
    }
    // Dictionaries mark no stress on a word of one syllable.
    if (nuclei.size() <= 1)
        return sounds;
    // One primary stress: the last the engine gave, earlier ones secondary
    // (identification: aɪˌdentɪfɪˈkeɪʃən).
    qsizetype primary = -1;
    for (qsizetype k = 0; k < nuclei.size(); ++k) {
        if (nuclei[k].mark == Primary)
            primary = k;
    }
    for (qsizetype k = 0; k < primary; ++k) {
        if (nuclei[k].mark == Primary)
            nuclei[k].mark = Secondary;
    }
    // Where each marked syllable starts: after the previous nucleus, the
    // longest allowed onset of the consonants between.
    QList<QChar> markAt(sounds.size() + 1);
    for (qsizetype k = 0; k < nuclei.size(); ++k) {
        if (nuclei[k].mark.isNull())
            continue;
        const qsizetype from = k == 0 ? 0 : nuclei[k - 1].end;
        const QString cluster = sounds.mid(from, nuclei[k].start - from);
        qsizetype at = from;
        if (k > 0) {
            const QStringList list = consonants(cluster);
            const qsizetype kept = list.size() - onsetLength(list);
            for (qsizetype c = 0; c < kept; ++c)
                at += list[c].size();
        }
        markAt[at] = nuclei[k].mark;
    }
    // The happy vowel: a final unstressed ɪ after a consonant.
    const Nucleus &last = nuclei.back();
    if (last.mark.isNull() && last.end == sounds.size() && last.end - last.start == 1
        && sounds[last.start] == QChar(0x026A) && last.start > 0 && !isVowel(sounds[last.start - 1]))
        sounds[last.start] = QLatin1Char('i');
    QString out;
    for (qsizetype i = 0; i < sounds.size(); ++i) {
        if (!markAt[i].isNull())
            out += markAt[i];
        out += sounds[i];
    }
    return out;
}

} // namespace Phonetics
