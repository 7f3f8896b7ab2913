// The first inputs of the fuzz targets, made by the project's own writers, in the input layout
// that each target's file describes.
//
//   fuzz_seeds <corpus folder>     writes <folder>/<target>/seed-NN for every target
#include <cstdio>
#include <string>

#include "fuzz/harness.h"
#include "fuzz/seeds.h"

// Runs the seed writers one after another on the corpus folder named on the command line. Each
// writer gets the same folder and fills subfolders of its own, so the writers share no output. The
// order still matters in one place: printFileSeeds starts the runtime, and pageSetupSeeds, which
// works with print jobs too, comes after it. The status is 2 for a wrong call and otherwise 0,
// whatever number of seeds was written.
int main(int argc, char** argv)
{
    // Tested before the setup, so a wrong call prints the usage and leaves the corpus alone.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Done once, ahead of all writers.
    FUZZsetUp();
    const std::string folder = argv[1];
    unicodeSeeds(folder);
    base64Seeds(folder);
    oemSeeds(folder);
    settingsFileSeeds(folder);
    configFileSeeds(folder);
    portProfileSeeds(folder);
    regexSeeds(folder);
    resbundleSeeds(folder);
    typedTextSeeds(folder);
    dialogTemplateSeeds(folder);
    pngSeeds(folder);
    jpegSeeds(folder);
    pictureSeeds(folder);
    colourMapSeeds(folder);
    iconPageSeeds(folder);
    displayFormatSeeds(folder);
    inputMaskSeeds(folder);
    dateSeeds(folder);
    listSeeds(folder);
    packedRowSeeds(folder);
    instanceRowSeeds(folder);
    recdefSeeds(folder);
    calculationSeeds(folder);
    sqlTextSeeds(folder);
    dataFileSeeds(folder);
    classRecordSeeds(folder);
    bindiffSeeds(folder);
    librarySeeds(folder);
    compilerSeeds(folder);
    libSourceSeeds(folder);
    lineTextSeeds(folder);
    notationTextSeeds(folder);
    methodCacheSeeds(folder);
    taskClassSeeds(folder);
    remapSeeds(folder);
    methodCopySeeds(folder);
    dataClassSeeds(folder);
    dataCheckSeeds(folder);
    segmentSeeds(folder);
    indexFindSeeds(folder);
    journalSeeds(folder);
    webFrameSeeds(folder);
    pluginFrameSeeds(folder);
    httpReaderSeeds(folder);
    variantSeeds(folder);
    htmlQuerySeeds(folder);
    searchLineSeeds(folder);
    remoteReplySeeds(folder);
    formRowsSeeds(folder);
    transferSeeds(folder);
    sqlEngineSeeds(folder);
    sqlDataFileSeeds(folder);
    httpDispatchSeeds(folder);
    remoteRequestSeeds(folder);
    printFileSeeds(folder);
    pageSetupSeeds(folder);
    windowClassSeeds(folder);
    menuClassSeeds(folder);
    classUseSeeds(folder);
    notationPathSeeds(folder);
    return 0;
}
