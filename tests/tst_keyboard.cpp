// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"
#include <QTest>
class TestKeyboard : public QObject { Q_OBJECT };
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
