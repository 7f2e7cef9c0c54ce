/*
 * Writes one date folder's XML catalog: an xav_catalog root holding, per recording, a file element
 * with the header fields in xav_hdr and the non-empty extended entries in xav_ex_hdr. QSaveFile
 * writes to a temporary and replaces the target only on commit, so a failed write leaves any
 * earlier catalog in place.
 */
#include "DemoCatalog.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

#include <stdexcept>

namespace demo {

namespace {

void writeEntry(QXmlStreamWriter &xml, const char *key, const std::string &data)
{
    // An empty field gets no ex_entry element at all.
    if (data.empty())
        return;
    xml.writeStartElement("ex_entry");
    xml.writeTextElement("type", key);
    xml.writeTextElement("data", QString::fromStdString(data));
    xml.writeEndElement();
}

} // namespace

void writeCatalog(const QString &path, const std::vector<CatalogEntry> &entries)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Can't write the catalog " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("xav_catalog");
    for (const auto &entry : entries) {
        // The pointer must be set; the default null would be dereferenced here.
        const DemoRecording &r = *entry.recording;
        xml.writeStartElement("file");
        xml.writeStartElement("hdr");
        xml.writeStartElement("xav_hdr");
        xml.writeTextElement("file_name", QString::fromStdString(r.fileName));
        xml.writeTextElement("channel_name", QString::fromStdString(r.lineName));
        xml.writeTextElement("date", r.start.date().toString("yyyyMMdd"));
        xml.writeTextElement("time", r.start.time().toString("HHmmss"));
        xml.writeTextElement("tz", kDemoTimeZone);
        // A recording without a direction gets an empty dir element.
        xml.writeTextElement("dir", !r.direction ? "" : *r.direction == incoming ? "IN" : "OUT");
        xml.writeTextElement("number", QString::fromStdString(r.number));
        xml.writeTextElement("phys_channel", QString::number(r.physicalChannel));
        xml.writeTextElement("data_offset", QString::number(entry.dataOffset));
        if (!r.inProgress) {
            xml.writeTextElement("data_size", QString::number(entry.dataSize));
            xml.writeTextElement("sample_rate", QString::number(kSampleRate));
        }
        xml.writeEndElement();
        xml.writeStartElement("xav_ex_hdr");
        // Types are written like the recording's own entry keys.
        writeEntry(xml, "INCOMING_CID   :", r.cid);
        writeEntry(xml, "CID_NAME       :", r.cidName);
        writeEntry(xml, "OUTGOING_DTMF  :", r.dtmf);
        writeEntry(xml, "NOTES          :", r.notes);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // commit() is skipped when the writer reported an error, and an uncommitted QSaveFile is
    // discarded when it goes out of scope.
    if (xml.hasError() || !file.commit())
        throw std::runtime_error("Can't write the catalog " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
}

} // namespace demo
