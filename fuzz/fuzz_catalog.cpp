// The XML catalog reader over any catalog: every record it reports is read
// field by field.
#include "CustomizableXMLHandler.h"
#include "FuzzSupport.h"
#include "RecordingInfoBuilder.h"
#include "TagHandler_EXHDR.h"
#include "TagHandler_FILE.h"
#include "TagHandler_XAVHDR.h"

#include <QBuffer>

namespace {

// Reads every text field through a UTF-8 conversion and formats the start time, so each value the
// reader produced is actually used. Only a length below -1 counts as a failure, so -1 is allowed.
void touch(const RecordingInfo &record)
{
    std::size_t total = 0;
    for (const QString *text : { &record.path, &record.lineName, &record.number, &record.cidName, &record.dtmf,
             &record.cid, &record.notes, &record.timeZone, &record.catalogPath })
        total += static_cast<std::size_t>(text->toUtf8().size());
    (void)record.start.toString();
    if (record.length < -1)
        fuzz::fail("a record has a negative length");
    (void)total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::size_t records = 0;
    // The callback counts every record and returns true for each.
    auto builder = std::make_shared<RecordingInfoBuilder>([&](RecordingInfoPtr record) {
        touch(*record);
        ++records;
        return true;
    });
    // The builder gets a catalog path inside the scratch folder, laid out as a line folder, a date
    // folder and the catalog file.
    builder->setCatalogFile(QString::fromStdString(fuzz::scratchFolder() + "/Line 1/20240110/catalog.xml"));
    // The FILE tag handler is built with the XAVHDR and EXHDR handlers.
    auto file = std::make_shared<TagHandler_FILE>(
        std::vector<TagHandler::Ptr> { std::make_shared<TagHandler_XAVHDR>(), std::make_shared<TagHandler_EXHDR>() });
    CustomizableXMLHandler handler(builder, file);
    // The input is wrapped in a read-only QBuffer. parse's result is ignored, since only the
    // checks in touch can fail.
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    (void)handler.parse(device);
    return 0;
}
