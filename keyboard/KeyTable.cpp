// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/KeyTable.h"

#include <algorithm>

namespace KeyTable {

// Both keyboards share these two panels; each key's panel field picks one through panelDef. The
// numbers read as x, y, width and height, which is how KeyButton takes a key's size from its
// place: the delimiter keys (y 470, 32 high) fall inside PagePanel2's band from 459 to 513, and
// the lowest vowel keys (y 398, 40 high) end at 438, inside PagePanel1's band from 207 to 456.
const std::array<PanelDef, 2> Panels = {{
    {Panel::Delimiters, "PagePanel2", {11, 459, 284, 54}},
    {Panel::Keys, "PagePanel1", {11, 207, 698, 249}},
}};

// The third field is the keyboard's page, 1 for French and 2 for English, matching the page field
// of the keys in the box. GroupBox2 and GroupBox6 have the same rectangle, and so do GroupBox3 and
// GroupBox7 up to their height, so each page puts its vowels and consonants in the same place.
// French consonants stop at 160 high to leave room below, from y 377, for GroupBox5 and GroupBox4
// side by side; English consonants take the full 230.
const std::array<GroupDef, 6> Groups = {{
    {Group::GroupBox2, "GroupBox2", 1, "Voyelles", {20, 217, 290, 230}},
    {Group::GroupBox3, "GroupBox3", 1, "Consonnes", {356, 217, 344, 160}},
    {Group::GroupBox4, "GroupBox4", 1, "Autres", {534, 377, 167, 70}},
    {Group::GroupBox5, "GroupBox5", 1, "Semi-consonnes", {356, 377, 167, 70}},
    {Group::GroupBox6, "GroupBox6", 2, "Vowels", {20, 217, 290, 230}},
    {Group::GroupBox7, "GroupBox7", 2, "Consonants", {356, 217, 344, 230}},
}};

// 91 keys: 7 delimiters (2 French, 5 English), 40 French keys (BevelButton1 to 40) and 44 English
// keys (BevelButton41 to 84). The caption is a code that only the key's font draws as the symbol.
// The same code means different sounds on the two keyboards ("F" is fl(eu)r in French and the
// schwa in English), so the font always follows the keyboard. The example word marks the sounded
// letters in parentheses. Delimiters have no example word, so accessibleDescription gives them the
// typing hint alone. The name is what phoneticName matches with strcmp. KeyButton gives keys of
// one height on a keyboard a shared baseline: French vowels are 40 high and the other French keys
// 32, while every English key is 40.
const std::array<KeyDef, 91> Keys = {{
    // PagePanel2, the delimiter strips: French page, then English page.
    {"BtnCrochetG", Keyboard::French, Panel::Delimiters, 1, Group::None, "[", "", "Ortavine", {36, 470, 40, 32}},
    {"BtnCrochetD", Keyboard::French, Panel::Delimiters, 1, Group::None, "]", "", "Ortavine", {88, 470, 40, 32}},
    {"BevelButton85", Keyboard::English, Panel::Delimiters, 2, Group::None, "[", "", "OrtavineGB", {36, 470, 40, 32}},
    {"BevelButton86", Keyboard::English, Panel::Delimiters, 2, Group::None, "]", "", "OrtavineGB", {88, 470, 40, 32}},
    {"BevelButton87", Keyboard::English, Panel::Delimiters, 2, Group::None, ")", "", "OrtavineGB", {140, 470, 40, 32}},
    {"BevelButton88", Keyboard::English, Panel::Delimiters, 2, Group::None, "(", "", "OrtavineGB", {192, 470, 40, 32}},
    {"BevelButton89", Keyboard::English, Panel::Delimiters, 2, Group::None, "/", "", "OrtavineGB", {244, 470, 40, 32}},
    // PagePanel1: each group box in the order of its number, its keys by number.
    {"BevelButton1", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "i", "sour(i)s", "Ortavine", {36, 245, 40, 40}},
    {"BevelButton2", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "é", "m(é)tro", "Ortavine", {88, 245, 40, 40}},
    {"BevelButton3", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "è", "r(ei)ne", "Ortavine", {140, 245, 40, 40}},
    {"BevelButton4", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "a", "s(a)c", "Ortavine", {192, 245, 40, 40}},
    {"BevelButton5", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "A", "p(â)te", "Ortavine", {244, 245, 40, 40}},
    {"BevelButton6", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "O", "p(o)mme", "Ortavine", {62, 296, 40, 40}},
    {"BevelButton7", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "o", "vél(o)", "Ortavine", {114, 296, 40, 40}},
    {"BevelButton8", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "U", "p(ou)le", "Ortavine", {166, 296, 40, 40}},
    {"BevelButton9", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "u", "l(u)ne", "Ortavine", {218, 296, 40, 40}},
    {"BevelButton10", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "E", "f(eu)", "Ortavine", {88, 347, 40, 40}},
    {"BevelButton11", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "F", "fl(eu)r", "Ortavine", {140, 347, 40, 40}},
    {"BevelButton12", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "e", "r(e)garder", "Ortavine", {192, 347, 40, 40}},
    {"BevelButton13", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "C", "p(ein)ture", "Ortavine", {62, 398, 40, 40}},
    {"BevelButton14", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "B", "j(am)be", "Ortavine", {114, 398, 40, 40}},
    {"BevelButton15", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "I", "ball(on)", "Ortavine", {166, 398, 40, 40}},
    {"BevelButton16", Keyboard::French, Panel::Keys, 1, Group::GroupBox2, "D", "parf(um)", "Ortavine", {218, 398, 40, 40}},
    {"BevelButton17", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "p", "(p)ile", "Ortavine", {378, 245, 40, 32}},
    {"BevelButton18", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "t", "(t)able", "Ortavine", {430, 245, 40, 32}},
    {"BevelButton19", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "k", "(c)adeau", "Ortavine", {482, 245, 40, 32}},
    {"BevelButton20", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "b", "(b)allon", "Ortavine", {534, 245, 40, 32}},
    {"BevelButton21", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "d", "(d)ent", "Ortavine", {586, 245, 40, 32}},
    {"BevelButton22", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "g", "(g)âteau", "Ortavine", {638, 245, 40, 32}},
    {"BevelButton23", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "f", "(f)umée", "Ortavine", {378, 289, 40, 32}},
    {"BevelButton24", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "s", "(c)itron", "Ortavine", {430, 289, 40, 32}},
    {"BevelButton25", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "H", "(ch)at", "Ortavine", {482, 289, 40, 32}},
    {"BevelButton26", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "v", "(v)alise", "Ortavine", {534, 289, 40, 32}},
    {"BevelButton27", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "z", "mai(s)on", "Ortavine", {586, 289, 40, 32}},
    {"BevelButton28", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "j", "(g)irafe", "Ortavine", {638, 289, 40, 32}},
    {"BevelButton29", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "l", "(l)une", "Ortavine", {378, 333, 40, 32}},
    {"BevelButton30", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "m", "(m)ur", "Ortavine", {430, 333, 40, 32}},
    {"BevelButton31", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "n", "(n)id", "Ortavine", {482, 333, 40, 32}},
    {"BevelButton32", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "G", "li(gn)e", "Ortavine", {534, 333, 40, 32}},
    {"BevelButton33", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "r", "(r)ue", "Ortavine", {586, 333, 40, 32}},
    {"BevelButton34", Keyboard::French, Panel::Keys, 1, Group::GroupBox3, "R", "(r)ue", "Ortavine", {638, 333, 40, 32}},
    {"BevelButton38", Keyboard::French, Panel::Keys, 1, Group::GroupBox4, "h", "(h)op", "Ortavine", {544, 405, 40, 32}},
    {"BevelButton39", Keyboard::French, Panel::Keys, 1, Group::GroupBox4, "N", "campi(ng)", "Ortavine", {596, 405, 40, 32}},
    {"BevelButton40", Keyboard::French, Panel::Keys, 1, Group::GroupBox4, "x", "(j)ota", "Ortavine", {648, 405, 40, 32}},
    {"BevelButton35", Keyboard::French, Panel::Keys, 1, Group::GroupBox5, "J", "sole(il)", "Ortavine", {366, 405, 40, 32}},
    {"BevelButton36", Keyboard::French, Panel::Keys, 1, Group::GroupBox5, "w", "p(oi)sson", "Ortavine", {418, 405, 40, 32}},
    {"BevelButton37", Keyboard::French, Panel::Keys, 1, Group::GroupBox5, "V", "h(u)ile", "Ortavine", {470, 405, 40, 32}},
    {"BevelButton41", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "F", "(a)rrive", "OrtavineGB", {36, 245, 40, 40}},
    {"BevelButton42", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "A", "(a)pple", "OrtavineGB", {88, 245, 40, 40}},
    {"BevelButton43", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "e", "m(e)n", "OrtavineGB", {140, 245, 40, 40}},
    {"BevelButton44", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "o", "g(o)t", "OrtavineGB", {192, 245, 40, 40}},
    {"BevelButton45", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "x", "g(oo)d", "OrtavineGB", {244, 245, 40, 40}},
    {"BevelButton52", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "qF", "b(ee)r", "OrtavineGB", {36, 296, 40, 40}},
    {"BevelButton53", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "eq", "f(a)ce", "OrtavineGB", {88, 296, 40, 40}},
    {"BevelButton54", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "Fx", "g(o)", "OrtavineGB", {140, 296, 40, 40}},
    {"BevelButton55", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "y", "c(u)t", "OrtavineGB", {192, 296, 40, 40}},
    {"BevelButton56", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "q", "s(i)t", "OrtavineGB", {244, 296, 40, 40}},
    {"BevelButton63", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "c:", "sp(o)rt", "OrtavineGB", {36, 347, 40, 40}},
    {"BevelButton64", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "u:", "y(ou)", "OrtavineGB", {88, 347, 40, 40}},
    {"BevelButton65", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "xF", "s(u)re", "OrtavineGB", {140, 347, 40, 40}},
    {"BevelButton66", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "cq", "(oi)l", "OrtavineGB", {192, 347, 40, 40}},
    {"BevelButton67", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "ax", "(ou)t", "OrtavineGB", {244, 347, 40, 40}},
    {"BevelButton74", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "à:", "c(a)r", "OrtavineGB", {36, 398, 40, 40}},
    {"BevelButton75", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "i:", "s(ea)t", "OrtavineGB", {88, 398, 40, 40}},
    {"BevelButton76", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "E:", "g(i)rl", "OrtavineGB", {140, 398, 40, 40}},
    {"BevelButton77", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "eF", "(ai)r", "OrtavineGB", {192, 398, 40, 40}},
    {"BevelButton78", Keyboard::English, Panel::Keys, 2, Group::GroupBox6, "aq", "l(i)ne", "OrtavineGB", {244, 398, 40, 40}},
    {"BevelButton46", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "p", "(p)ark", "OrtavineGB", {378, 245, 40, 40}},
    {"BevelButton47", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "f", "(f)ace", "OrtavineGB", {430, 245, 40, 40}},
    {"BevelButton48", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "t", "(t)ime", "OrtavineGB", {482, 245, 40, 40}},
    {"BevelButton49", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "B", "(th)ing", "OrtavineGB", {534, 245, 40, 40}},
    {"BevelButton50", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "tH", "(ch)urch", "OrtavineGB", {586, 245, 40, 40}},
    {"BevelButton51", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "s", "(s)ee", "OrtavineGB", {638, 245, 40, 40}},
    {"BevelButton57", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "H", "(sh)oe", "OrtavineGB", {378, 296, 40, 40}},
    {"BevelButton58", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "k", "(c)at", "OrtavineGB", {430, 296, 40, 40}},
    {"BevelButton59", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "m", "(m)ake", "OrtavineGB", {482, 296, 40, 40}},
    {"BevelButton60", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "h", "(h)ere", "OrtavineGB", {534, 296, 40, 40}},
    {"BevelButton61", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "w", "a(w)ay", "OrtavineGB", {586, 296, 40, 40}},
    {"BevelButton62", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "b", "(b)e", "OrtavineGB", {638, 296, 40, 40}},
    {"BevelButton68", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "v", "(v)ery", "OrtavineGB", {378, 347, 40, 40}},
    {"BevelButton69", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "d", "(d)og", "OrtavineGB", {430, 347, 40, 40}},
    {"BevelButton70", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "D", "(th)ese", "OrtavineGB", {482, 347, 40, 40}},
    {"BevelButton71", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "dG", "(j)uice", "OrtavineGB", {534, 347, 40, 40}},
    {"BevelButton72", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "z", "(z)oo", "OrtavineGB", {586, 347, 40, 40}},
    {"BevelButton73", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "G", "vi(s)ion", "OrtavineGB", {638, 347, 40, 40}},
    {"BevelButton79", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "g", "(g)o", "OrtavineGB", {378, 398, 40, 40}},
    {"BevelButton80", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "n", "(n)ame", "OrtavineGB", {430, 398, 40, 40}},
    {"BevelButton81", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "l", "(l)ive", "OrtavineGB", {482, 398, 40, 40}},
    {"BevelButton82", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "j", "(y)ellow", "OrtavineGB", {534, 398, 40, 40}},
    {"BevelButton83", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "C", "s(in)g", "OrtavineGB", {586, 398, 40, 40}},
    {"BevelButton84", Keyboard::English, Panel::Keys, 2, Group::GroupBox7, "r", "(r)ide", "OrtavineGB", {638, 398, 40, 40}},
}};

// Linear search over the six entries of Groups.
const GroupDef &groupDef(Group group)
{
    // The search result is dereferenced without a check, so the group asked for must be one of the
    // six listed; Group::None, which delimiter keys carry, is not among them.
    return *std::find_if(Groups.begin(), Groups.end(),
                         [group](const GroupDef &def) { return def.group == group; });
}

// Linear search over the two entries of Panels.
const PanelDef &panelDef(Panel panel)
{
    // The result is dereferenced without a check; this is fine for either Panel value because
    // Panels lists both Delimiters and Keys.
    return *std::find_if(Panels.begin(), Panels.end(),
                         [panel](const PanelDef &def) { return def.panel == panel; });
}

// Gives the key's example word as it is spelt, without the marks around its sounded letters:
// "sole(il)" becomes "soleil", "(r)ue" becomes "rue", and a delimiter's empty tooltip gives an
// empty string.
QString exampleWord(const KeyDef &key)
{
    QString word = QString::fromUtf8(key.tooltip);
    // Every parenthesis is removed, not just the first pair. Only one pair appears in each tooltip
    // here.
    word.remove(QLatin1Char('('));
    word.remove(QLatin1Char(')'));
    return word;
}

} // namespace KeyTable
