// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sound output that cannot play, as on a machine without any sound device.

#include "phonetics/AudioOutput.h"

class SilentMachineOutput final : public Phonetics::AudioOutput
{
public:
    static QString reason() { return QStringLiteral("Pas de son ici."); }
    QString start(int) override { return reason(); }
    qsizetype room() const override { return 0; }
    void write(const qint16 *, qsizetype) override {}
    bool isDrained() const override { return true; }
    void stop() override {}
};
