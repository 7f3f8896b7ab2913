// The character destinations' direct path: see chardest.h.
#include "print/chardest.h"

#include <cstring>
#include <vector>

#include "core/errnums.h"
#include "core/oemtext.h"
#include "core/texts.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/services.h"

namespace {

// The shared outputs, one per destination, and whether one of them is open.
std::unique_ptr<qfile> sharedText;
std::unique_ptr<qfile> sharedPort;

std::unique_ptr<qfile>& sharedOf(int type) { return type == PRIdestPort ? sharedPort : sharedText; }

std::unique_ptr<prioutobj> makeCharacterDestination(int number)
{
    if (number == PRDclipboard)
        return std::make_unique<prioutclip>();
    if (number == PRDdde)
        return std::make_unique<prioutdde>();
    if (number == PRIdestPort)
        return std::make_unique<prioutport>();
    if (number == PRIdestTextFile)
        return std::make_unique<prioutfile>();
    return nullptr;
}

// The table's object of 7 or 8, made when the table has none yet.
priouttext* characterDestination(int number)
{
    if (number != PRIdestPort && number != PRIdestTextFile)
        return nullptr;
    if (!PRDget(number))
        PRDsetTableEntry(number, makeCharacterDestination(number));
    return dynamic_cast<priouttext*>(PRDget(number));
}

bool oemOn()
{
    const auto& f = PRIserviceTable().oemOutput;
    return f && f();
}

std::string text(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// Before a file or port closes: the import that reads it and the export that writes it end, and
// the import file and port objects let go of it when they hold a copy of it (the owner closes it).
void releasing(qfile& file)
{
    const PRIservices& s = PRIserviceTable();
    IMPfileObjects& imp = IMPfiles();
    if (s.endImportFrom)
        s.endImportFrom(file);
    if (imp.importFile.isOpen() && imp.importFile.isSameOpenFile(file))
        IMPforget(imp.importFile);
    if (s.endExportTo)
        s.endExportTo(file);
    if (imp.port.isOpen() && imp.port.isSameOpenFile(file))
        IMPforget(imp.port);
}

}  // namespace

namespace {

// Never destroyed: print objects that static objects hold may consult it while the program ends.
PRIservices& table()
{
    static PRIservices* services = new PRIservices;
    return *services;
}

}  // namespace

void PRIsetServices(PRIservices services) { table() = std::move(services); }
const PRIservices& PRIserviceTable() { return table(); }

// ---- priouttext ----

priouttext::priouttext(int number)
    : priouttext(number,
                 PRDfTakesText | PRDfPreparable | PRDfPreparedOnChoice | PRDfOffered | PRDfPaged | PRDfCharacters,
                 PRDf2TakesData, number == PRIdestPort ? 93 : 94)
{
}

priouttext::priouttext(int number, std::uint8_t flags, std::uint8_t flags2, int pane2)
    : prioutobj(number, flags, flags2, 91, pane2)
{
}

qfile* priouttext::output() const { return sharedOf(type).get(); }

bool priouttext::isPrepared() const { return output() != nullptr; }

int priouttext::install(std::unique_ptr<qfile> file)
{
    sharedOf(type) = std::move(file);
    owner_ = true;
    return 0;
}

int priouttext::unprepare()
{
    std::unique_ptr<qfile>& shared = sharedOf(type);
    if (!shared)
        return PRIerrState;
    if (owner_) {
        releasing(*shared);
        shared->close();
        shared.reset();
    }
    owner_ = false;
    return 0;
}

int priouttext::flush()
{
    qfile* f = output();
    if (!f)
        return PRIerrState;
    f->flush();
    return 0;
}

int priouttext::append(const unsigned char* bytes, int32_t length)
{
    qfile* f = output();
    if (!f)
        return PRIerrNotPrepared;
    if (length <= 0)
        return 0;
    if (f->isPort())
        return f->write(bytes, -1, length);
    return f->write(bytes, f->size(), length);
}

int priouttext::writeText(const char* text, int32_t length, bool newLine, bool formFeed)
{
    if (!isPrepared())
        return PRIerrNotPrepared;
    std::vector<char> bytes(text, text + (length > 0 ? length : 0));
    if (oemOn() && !bytes.empty())
        CHRansiToOemLen(bytes.data(), int32_t(bytes.size()));
    if (newLine) {
        const std::string end = lineEnd();
        bytes.insert(bytes.end(), end.begin(), end.end());
    }
    if (formFeed)
        bytes.push_back('\f');
    return append(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()));
}

int priouttext::writeData(const void* data, int32_t length)
{
    return append(static_cast<const unsigned char*>(data), length);
}

// ---- the text file ----

int prioutfile::prepare(PRIsettings& settings)
{
    if (isPrepared())
        return PRIerrState;
    auto file = std::make_unique<qfile>();
    int e = 0;
    if (settings.flags1 & PRIflagAppend) {
        e = file->openResolvingLink(settings.textFile, FILEfolder(), false, false);
        if (e == FILEerrNotFound)
            e = file->create(settings.textFile, FILEfolder(), false);
    } else {
        FILEdelete(settings.textFile, FILEfolder());
        e = file->create(settings.textFile, FILEfolder(), false);
    }
    if (e) {
        file->close();
        str255 name;
        name = settings.textFile;
        return FILEerrorText(e, name, true, false);
    }
    return install(std::move(file));
}

int prioutfile::unprepare()
{
    if (qfile* f = output())
        f->flush();
    return priouttext::unprepare();
}

// ---- the port ----

// The line settings of port output as a device control block; a rate of 0 stands for 9600.
PORTdcb PRIportBlock(const PRIportSettings& port)
{
    PORTdcb d;
    d.baudRate = port.value2 > 0 ? static_cast<uint32_t>(port.value2) : static_cast<uint32_t>(PRIportDefaultRate);
    d.flags = 1;  // binary transfer
    switch (port.field2) {
    case PRIhandshakeXonXoff:
        d.flags |= PORTflagOutX | PORTflagInX;
        d.xonChar = 17;
        d.xoffChar = 19;
        break;
    case PRIhandshakeHardware:
        d.flags |= PORTflagOutxCtsFlow | PORTflagOutxDsrFlow;
        d.setDtrControl(PORTcontrolHandshake);
        d.setRtsControl(PORTcontrolHandshake);
        break;
    default: break;
    }
    if (port.field1 == PORTparityOdd || port.field1 == PORTparityEven) {
        d.parity = static_cast<uint8_t>(port.field1);
        d.flags |= PORTflagParity;
    }
    d.byteSize = port.field3 ? 8 : 7;
    d.stopBits = port.field4 ? PORTstopTwo : PORTstopOne;
    return d;
}

namespace {

// Gives an open port the line settings of port output, reading the named profile when there is one.
int PRIOUTconfigurePort(qfile& port, PRIsettings& settings)
{
    const PORTdcb block = PRIportBlock(settings.port);
    PORTdcb profile;
    const bool haveProfile =
        settings.port.text2.length() > 0 && PORTreadProfile(settings.port.text2, profile) == 0;
    PORTcells cells;
    cells.timeout = static_cast<int16_t>(settings.portTimeout);
    bool flag = false;
    return port.setupPort(&block, flag, settings.port.text2, haveProfile ? &profile : nullptr, cells);
}

// Opens the port the settings name, with their time-out and line settings; a port that fails
// either is closed again.
int PRIOUTopenPort(qfile& port, PRIsettings& settings)
{
    str255 device;
    device.set(PRIportDevice(settings.port.text1).c_str(), STRtagOs);
    if (int e = port.openPort(device)) {
        port.close();
        return e;
    }
    // The settings count the time-out in half seconds; the port in seconds, 0 for none.
    port.stampReceive(settings.portTimeout ? (settings.portTimeout + 1) / 2 : -1);
    if (int e = PRIOUTconfigurePort(port, settings)) {
        port.close();
        return e;
    }
    return 0;
}

}  // namespace

int prioutport::prepare(PRIsettings& settings)
{
    if (isPrepared())
        return PRIerrState;
    auto port = std::make_unique<qfile>();
    if (int e = PRIOUTopenPort(*port, settings))
        return e;
    return install(std::move(port));
}

int prioutport::unprepare()
{
    int e = priouttext::unprepare();
    if (!isPrepared())
        IMPforget(IMPfiles().port);
    return e;
}

// ---- the table ----

void PRIinstallCharacterDestinations()
{
    PRDsetMaker(PRDclipboard, makeCharacterDestination);
    PRDsetMaker(PRDdde, makeCharacterDestination);
    PRDsetMaker(PRIdestPort, makeCharacterDestination);
    PRDsetMaker(PRIdestTextFile, makeCharacterDestination);
}

PRIsettings& PRIfileSettings()
{
    static PRIsettings settings = [] {
        PRIsettings s;
        PRIsettingsDefaults(s);
        return s;
    }();
    return settings;
}

int PRDprepare(int number)
{
    priouttext* d = characterDestination(number);
    if (!d)
        return PRIerrNoDestination;
    PRIsettings copy = PRIfileSettings();
    copy.destination = number;
    int e = d->prepare(copy);
    if (e == 0 && number == PRIdestPort)
        IMPfiles().port.copyFrom(*d->output());
    return e;
}

int PRIOUTsendText(int number, const void* text, int32_t length, bool newLine, bool formFeed)
{
    characterDestination(number);
    return PRDsendText(number, nullptr, static_cast<const char*>(text), length, newLine, formFeed);
}

int PRIOUTflushDest(int number)
{
    characterDestination(number);
    return PRDflush(number, nullptr);
}

int PRIcheckDestination(int number) { return PRDcheckPrepared(number); }

void PRIcloseDestination(int number) { PRDunprepare(number); }

bool PRIdestinationFile(int number, qfile& out)
{
    priouttext* d = characterDestination(number);
    if (!d || !d->isPrepared())
        return false;
    out.copyFrom(*d->output());
    return true;
}

int PRIwriteBytes(int number, const void* bytes, int32_t length)
{
    characterDestination(number);
    return PRDsendData(number, bytes, length);
}

int PRIwriteText(int number, const void* bytes, int32_t length, bool newLine)
{
    return PRIOUTsendText(number, bytes, length, newLine, false);
}

// ---- the import and export file objects ----

IMPfileObjects& IMPfiles()
{
    static IMPfileObjects objects;
    return objects;
}

void IMPforget(qfile& file)
{
    qfile none;
    file.copyFrom(none);
}

// ---- port names ----

int PRIportNumber(const strxxx& name, int& number)
{
    number = -1;
    for (int n = 0;; ++n) {
        str255 entry;
        RESloadString(PRItextPortNames + n, entry);
        if (entry.length() == 0)
            break;
        if (entry.compare(name, 0) == 0) {
            number = n;
            return 0;
        }
    }
    // A device path stays among the devices: one that climbs out of /dev is no port name.
    std::string wanted = text(name);
    const bool climbs = wanted.find("/../") != std::string::npos ||
                        (wanted.size() >= 3 && wanted.compare(wanted.size() - 3, 3, "/..") == 0);
    return wanted.rfind("/dev/", 0) == 0 && wanted.size() > 5 && !climbs ? 0 : PRIerrBadPortName;
}

std::string PRIportDevice(const strxxx& name)
{
    std::string n = text(name);
    if (n.rfind("/dev/", 0) == 0)
        return n;
    // A listed name stands for the device of the same position in the system's serial ports.
    int number = -1;
    if (PRIportNumber(name, number) != 0 || number < 0)
        return n;
    return "/dev/ttyS" + std::to_string(number);
}
