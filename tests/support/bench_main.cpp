// The one main() of the benchmark programs.
#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char **argv)
{
    // Windows and pictures need a platform; none of the benchmarks shows anything.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
