/*
 * Defines xavRecording and its eight facets, which expose one shared impl. Each facet binds
 * references to the impl's properties when it is constructed and forwards its operations to the
 * impl. The facets own no state of their own. Dereferencing m_impl in the member initializers
 * relies on the baseRecording base, built before any member, having already set it.
 */
#include "xavRecording.h"

#include "recordingImpl.h"

xavRecording::xavRecording(const std::string &path, missingFile whenMissing)
    : baseRecording(path)
    , file(*m_impl)
    , audio(*m_impl)
    , source(*m_impl)
    , decoding(*m_impl)
    , addressLookup(*m_impl)
    , integrity(*m_impl)
    , user(*m_impl)
    , internals(*m_impl)
{
    // Only the flag is stored; the constructor neither checks nor creates anything on disk.
    m_impl->setCreatesMissingFile(whenMissing == missingFile::create);
}

xavRecording::~xavRecording() = default;

void xavRecording::reload()
{
    m_impl->reload();
}

namespace recordingFacets {

// lastModified is the modTracker, so setting it through this facet marks it explicit and stops the
// automatic stamping for the life of the object.
file::file(impl &owner)
    : path(owner.pathProp)
    , lastModified(owner.lastModified)
    , m_impl(owner)
{
}

bool file::exists() const
{
    return m_impl.exists();
}

void file::flush()
{
    m_impl.flush();
}

void file::remove()
{
    m_impl.remove();
}

void file::requireExisting()
{
    m_impl.requireExisting();
}

recordingHolder file::openForUpdate()
{
    return m_impl.openForUpdate();
}

// Header values are bound as properties, while the audio bytes themselves pass through the impl's
// read, write and truncate.
audio::audio(impl &owner)
    : sampleRate(owner.sampleRate)
    , dataSize(owner.dataSize)
    , sampleEncoding(owner.sampleEncoding)
    , numChannels(owner.numChannels)
    , sizeUnknown(owner.sizeUnknown)
    , m_impl(owner)
{
}

std::int64_t audio::read(std::int64_t offset, void *buffer, std::int64_t length)
{
    return m_impl.read(offset, buffer, length);
}

std::int64_t audio::write(std::int64_t offset, const void *buffer, std::int64_t length)
{
    return m_impl.write(offset, buffer, length);
}

std::int64_t audio::truncate(std::int64_t length)
{
    return m_impl.truncate(length);
}

// Holds property references only, so this facet has no operations of its own.
source::source(impl &owner)
    : loggerModel(owner.loggerModel)
    , startTime(owner.startTime)
    , hostname(owner.hostname)
    , hostDescription(owner.hostDescription)
    , timezone(owner.timezone)
    , channel(owner.channel)
    , physicalChannel(owner.physicalChannel)
    , codec(owner.codec)
    , switchType(owner.switchType)
    , timeout(owner.timeout)
    , resolution(owner.resolution)
{
}

// direction and number are header values; the other four are entries of the impl's extended map.
decoding::decoding(impl &owner)
    : direction(owner.direction)
    , number(owner.number)
    , cidName(owner.cidName)
    , incomingCID(owner.incomingCID)
    , incomingDTMF(owner.incomingDTMF)
    , outgoingDTMF(owner.outgoingDTMF)
{
}

addressLookup::addressLookup(impl &owner)
    : address(owner.address)
    , dws(owner.dws)
{
}

// unchanged is empty when no digest is stored, otherwise it tells whether the audio still matches
// it.
integrity::integrity(impl &owner)
    : unchanged(owner.unchanged)
    , m_impl(owner)
{
}

void integrity::restartDigest()
{
    m_impl.restartDigest();
}

user::user(impl &owner)
    : notes(owner.notes)
    , timestamped(owner.timestamped)
    , important(owner.important)
{
}

// broken reads true while the header is violated; setting it to false repairs.
internals::internals(impl &owner)
    : signature(owner.signature)
    , filename(owner.filename)
    , alc(owner.alc)
    , esf(owner.esf)
    , framing(owner.framing)
    , recordingSerial(owner.recordingSerial)
    , dtmfDecoded(owner.dtmfDecoded)
    , cidDecoded(owner.cidDecoded)
    , broken(owner.broken)
    , extendedEntries(owner.extendedEntries)
    , m_impl(owner)
{
}

baseRecording::headerState internals::state() const
{
    return m_impl.state();
}

// Only a value is offered, not the property itself, so the header is loaded first to make the
// cached value current.
std::int64_t internals::dataOffset() const
{
    m_impl.loadNow();
    return m_impl.dataOffset.get();
}

std::uint32_t internals::extendedHeadersSize() const
{
    // Same order as dataOffset: load first, then read the cached value.
    m_impl.loadNow();
    return m_impl.extendedHeadersSize.get();
}

} // namespace recordingFacets
