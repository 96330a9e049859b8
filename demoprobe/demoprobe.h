#pragma once

#include "demoprobe_global.h"

#include <QObject>
#include <QString>

// A sample meter driver: what a driver of the older command-pump interface looks like, kept as
// a template for new meters. It drives no hardware: open() always fails and close() only clears
// the open flag. Nothing in the program loads it.

// One reading of a meter.
struct InstrumData
{
    double temperature = 0.0; // degrees Celsius
    double humidity = 0.0;    // percent relative humidity
};

class DEMOPROBE_EXPORT Demoprobe : public QObject
{
    Q_OBJECT
public:
    explicit Demoprobe(QObject* parent = nullptr);
    ~Demoprobe() override;

    // There is no meter behind this driver: false, and nothing is emitted.
    bool open();
    // Clears the open flag.
    void close();
    bool isOpen() const { return m_open; }

signals:
    void opened();
    void closed();
    void message(QString msg);
    void display(const InstrumData* data);

private:
    bool m_open = false;
};
