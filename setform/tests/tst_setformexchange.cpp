#include <QtTest>
class SetformExchange : public QObject { Q_OBJECT };
QTEST_MAIN(SetformExchange)
#include "tst_setformexchange.moc"
