/*
 * Builds one AnalysisConfiguration from the two INI files, filling only the DTMF settings and the
 * caller-ID length; every other field keeps its declared default.
 */
#include "AnalysisConfiguration.h"

#include "DetectorConfigFiles.h"

AnalysisConfiguration loadAnalysisConfiguration(const std::filesystem::path &cidIni,
                                                const std::filesystem::path &dtmfIni)
{
    AnalysisConfiguration configuration;
    configuration.dtmf = readDtmfSettings(dtmfIni);
    configuration.cidLength = readCidLength(cidIni);
    return configuration;
}

AnalysisConfiguration loadAnalysisConfiguration()
{
    return loadAnalysisConfiguration(cidConfigFilePath(), dtmfConfigFilePath());
}
