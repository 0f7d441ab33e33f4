#pragma once

#include "host/browser/engine.h"

#include <QApplication>
#include <QTest>

// QTEST_MAIN for the end-to-end tests: the engine is prepared (sandbox when root, shared GL
// contexts, quiet background networking) before the QApplication exists, then everything
// QTEST_MAIN does for a widgets test.
#define QUENZAR1_E2E_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        host::browser::prepareEngine();                                                            \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
