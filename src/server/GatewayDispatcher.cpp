/*
 * Turns one remoting packet into one encoded reply, answering its calls in their order and handing
 * the result to done(). Ordinary calls go through proceed(), answer() and invoke() to the clinic
 * service. A sign-in check leaves that path: startCheck() queues its password hash, the job
 * pauses, and proceed() resumes once the result is back on the dispatcher's thread. Only compute()
 * runs on the pool; the queues, counts and jobs are used on the dispatcher's thread and carry no
 * lock. Refusals travel as ClinicFault and become error bodies in answerWith().
 */
#include "GatewayDispatcher.h"

#include "ClinicText.h"
#include "SignInRegistry.h"
#include "SignInThrottle.h"

#include <QThread>
#include <QtDebug>

#include <cmath>
#include <memory>
#include <type_traits>

using namespace clinic;

namespace {

// Being noreturn, it can end a branch of the converters below that has no value to return.
[[noreturn]] void badArgument(const QString& message)
{
    throw ClinicFault(ClinicFault::argument, message);
}

// The app sends one call per packet; a batching client a few. More is an attempt to tie up the
// server with one request, and more than one sign-in in a packet only guesses passwords.
constexpr size_t maxCallsPerPacket = 8;
constexpr size_t maxChecksPerPacket = 1;
// Password checks waiting or running per source, and waiting in all: past them a sign-in is
// refused at once as busy rather than queued behind a flood.
constexpr int hashesPerSource = 3;
constexpr qsizetype maxQueuedHashes = 256;

// Names echoed in fault messages are cut to this length.
constexpr qsizetype maxEchoedName = 64;

// A text argument or field: texts as they are, numbers as their decimal text, nothing as null.
Text toText(const amf::Value& value, QStringView what)
{
    switch (value.type()) {
    case amf::Type::Undefined:
    case amf::Type::Null: return std::nullopt;
    case amf::Type::String: return value.asString();
    case amf::Type::Integer: return QString::number(value.toInteger());
    case amf::Type::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            badArgument(QStringLiteral("%1 is not a finite number.").arg(what));
        // Below about 2^53 a double holds every whole number exactly, so the cast loses nothing
        // and the text has neither fraction nor exponent.
        if (d == std::trunc(d) && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        // 17 significant digits are enough to read the same double back.
        return QString::number(d, 'g', 17);
    }
    default: badArgument(QStringLiteral("%1 must be a text.").arg(what));
    }
}

// An integer argument or field: numbers, and texts that hold a number.
std::optional<qint64> toInteger(const amf::Value& value, QStringView what)
{
    switch (value.type()) {
    case amf::Type::Undefined:
    case amf::Type::Null: return std::nullopt;
    case amf::Type::Integer: return value.toInteger();
    case amf::Type::Double: {
        const double d = value.toDouble();
        // The range test precedes the cast because converting a double that does not fit qint64 is
        // undefined. Past this limit neighbouring whole numbers also start to share one double.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9e15)
            badArgument(QStringLiteral("%1 must be a whole number.").arg(what));
        return qint64(d);
    }
    case amf::Type::String: {
        bool ok = false;
        // An empty or blank text fails here and is refused; only null and undefined count as
        // missing.
        const qint64 number = value.asString().trimmed().toLongLong(&ok);
        if (!ok)
            badArgument(QStringLiteral("%1 must be a whole number.").arg(what));
        return number;
    }
    default: badArgument(QStringLiteral("%1 must be a whole number.").arg(what));
    }
}

QString textArgument(const std::vector<amf::Value>& args, size_t index, QStringView what)
{
    // The index is not checked, so requireArgumentCount() has to run first. A null argument
    // becomes a null QString, which the service sees as empty.
    return toText(args[index], what).value_or(QString());
}

// Reads an incoming record from a typed or anonymous object (or an associative array).
template <typename Record> Record toRecord(const amf::Value& value, QStringView what)
{
    const amf::Object* object = value.asObject();
    const amf::Array* array = value.asArray();
    // An array with dense items is a list, not a record. An empty one passes and reads as a record
    // with no members set.
    if (!object && !(array && array->dense.empty()))
        badArgument(QStringLiteral("%1 must be an object.").arg(what));
    Record record;
    // The record itself lists its fields by wire name, so a field added to fields() is read here
    // without further code. A member the client left out reads as undefined: a null text or a
    // zero. Members the record does not know are ignored.
    Record::fields(record, [&](const char16_t* name, auto& field) {
        const QStringView key(name);
        const amf::Value* member = object ? object->find(key) : array->find(key);
        const amf::Value& memberValue = member ? *member : amf::Value::undefined();
        using Field = std::remove_reference_t<decltype(field)>;
        // Fields of other types, such as nested lists, match neither branch and keep their
        // default.
        if constexpr (std::is_same_v<Field, Text>) {
            field = toText(memberValue, key);
        } else if constexpr (std::is_same_v<Field, qint32>) {
            const auto number = toInteger(memberValue, key);
            if (number
                && (*number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max()))
                badArgument(QStringLiteral("%1 is out of range.").arg(key));
            // A missing number becomes 0, so the service cannot tell it from a 0 that was sent.
            field = number ? qint32(*number) : 0;
        }
    });
    return record;
}

amf::Value textValue(const Text& text)
{
    return text ? amf::Value(*text) : amf::Value(nullptr);
}

// Traits built once per record kind: every encoded record of a kind shares them.
template <typename Record> const std::shared_ptr<const amf::Traits>& traitsOf()
{
    // Initialisation of a function-local static runs once even with several threads. The names are
    // stored in the order fields() visits them, which toValue() relies on.
    static const std::shared_ptr<const amf::Traits> traits = [] {
        auto t = std::make_shared<amf::Traits>();
        t->className = QStringView(Record::alias).toString();
        // Needed only to walk the field names; its values are never read.
        Record sample;
        Record::fields(
            sample, [&](const char16_t* name, const auto&) { t->sealedNames.push_back(QStringView(name).toString()); });
        return std::shared_ptr<const amf::Traits>(std::move(t));
    }();
    return traits;
}

// Declared ahead because listValue() and toValue() call each other for records that hold lists of
// records.
template <typename Record> amf::Value toValue(const Record& record);

template <typename Record> amf::Value listValue(const QList<Record>& records)
{
    amf::Array array;
    array.dense.reserve(size_t(records.size()));
    for (const Record& record : records)
        array.dense.push_back(toValue(record));
    return amf::Value(std::move(array));
}

template <typename Record> amf::Value toValue(const Record& record)
{
    amf::Object object(traitsOf<Record>());
    const auto& names = traitsOf<Record>()->sealedNames;
    // Counts along with the visit: the names came from the same fields() walk, so the n-th field
    // belongs to the n-th name. The branches below must therefore all reach the set() at the end,
    // even for a null.
    size_t index = 0;
    Record::fields(record, [&](const char16_t*, const auto& field) {
        using Field = std::remove_cv_t<std::remove_reference_t<decltype(field)>>;
        amf::Value value;
        if constexpr (std::is_same_v<Field, Text>) {
            value = textValue(field);
        } else if constexpr (std::is_same_v<Field, qint32>) {
            value = amf::Value(int(field));
        } else if constexpr (std::is_same_v<Field, std::optional<QStringList>>) {
            if (field) {
                amf::Array items;
                for (const QString& item : *field)
                    items.dense.emplace_back(item);
                value = amf::Value(std::move(items));
            } else {
                value = amf::Value(nullptr);
            }
        } else {
            // What remains is an optional list of records. An absent list goes out as null and an
            // empty one as an empty array, so the client can tell them apart.
            value = field ? listValue(*field) : amf::Value(nullptr);
        }
        object.set(names[index++], std::move(value));
    });
    return amf::Value(std::move(object));
}

void requireArgumentCount(const std::vector<amf::Value>& args, size_t count, const QString& operation)
{
    if (args.size() != count) {
        badArgument(QStringLiteral("%1 takes %2 argument(s), %3 given.").arg(operation).arg(count).arg(args.size()));
    }
}

}  // namespace

// One packet on its way to a reply. A shared pointer to it is held by the waiting hash, which
// keeps the calls alive after handle() has returned. next is the index of the call being answered;
// each answer adds one body and moves next by one, so bodies stay in the order of the calls.
struct GatewayDispatcher::Job {
    std::vector<amf::IncomingCall> calls;
    QString clientId;
    QString address;
    std::function<void(const Reply&)> done;
    std::vector<amf::Body> bodies;
    size_t next = 0;

    // Picks the identifier by preference: the client's own, then the one in the call unless it is
    // the placeholder "nil", then a fresh one.
    amf::ReplyInfo info(const amf::IncomingCall& call) const
    {
        amf::ReplyInfo info;
        // The installation's identifier doubles as its messaging client id.
        info.dsId = !clientId.isEmpty()                     ? clientId
            : (!call.dsId.isEmpty() && call.dsId != u"nil") ? call.dsId
                                                            : amf::newMessageId();
        return info;
    }
};

namespace {

// Chooses the service name by the same rule as invoke(), destination before source. The two must
// agree: a check not recognised here would reach invoke() and be refused as an unknown operation.
bool isCheck(const amf::IncomingCall& call)
{
    const QString& service = call.destination.isEmpty() ? call.source : call.destination;
    return call.kind != amf::IncomingCall::Kind::Command && service == GatewayDispatcher::authenticationService
        && call.operation == u"check";
}

}  // namespace

// The pool gets one to four threads: 8 cores give 4, 3 give 2, and 1 still gives 1.
GatewayDispatcher::GatewayDispatcher(ClinicService& service, SignInRegistry& signIns, SignInThrottle& throttle)
    : m_service(service), m_signIns(signIns), m_throttle(throttle)
{
    // One core stays free for the event loop, which answers every other client meanwhile.
    m_hashing.setMaxThreadCount(qBound(1, QThread::idealThreadCount() - 1, 4));
    // Forgotten failures leave memory even when no sign-in comes to sweep them.
    m_sweep.setInterval(std::chrono::minutes(1));
    // With m_context as the receiver, the sweep runs on that object's thread and the connection
    // ends with it.
    QObject::connect(&m_sweep, &QTimer::timeout, &m_context, [this] { m_throttle.sweep(); });
    m_sweep.start();
}

// Takes a hash into the queue, or answers false and leaves the queue as it was; the caller then
// still owes the client an answer. Each source's count covers its waiting and running hashes
// together and falls only when one has finished.
bool GatewayDispatcher::queueHash(Hash hash, bool preferred)
{
    int& mine = m_perSource[hash.source];
    if (mine >= hashesPerSource || m_queued >= maxQueuedHashes) {
        // The lookup above created an entry for an unknown source. Dropping it keeps refused
        // newcomers from filling the map.
        if (mine == 0)
            m_perSource.remove(hash.source);
        return false;
    }
    ++mine;
    ++m_queued;
    if (preferred) {
        m_preferred.push_back(std::move(hash));
    } else {
        std::deque<Hash>& waiting = m_waiting[hash.source];
        // A source stands in m_turns once while it has hashes waiting, however many they are.
        // Adding it only when its queue was empty keeps that rule, and startHashes() depends on
        // it.
        if (waiting.empty())
            m_turns.push_back(hash.source);
        waiting.push_back(std::move(hash));
    }
    startHashes();
    return true;
}

// Fills the free threads, preferred hashes first and then one hash per source in turn. With A
// holding three and B one, the order is A, B, A, A, so a busy source cannot hold back the others
// by its numbers.
void GatewayDispatcher::startHashes()
{
    while (m_running < m_hashing.maxThreadCount() && m_queued > 0) {
        Hash hash;
        if (!m_preferred.empty()) {
            hash = std::move(m_preferred.front());
            m_preferred.pop_front();
        } else {
            const QString source = m_turns.front();
            m_turns.pop_front();
            std::deque<Hash>& waiting = m_waiting[source];
            hash = std::move(waiting.front());
            waiting.pop_front();
            // The source goes to the back of the line only if it has more waiting. An entry left
            // in m_turns without hashes would make front() read an empty queue.
            if (waiting.empty())
                m_waiting.remove(source);
            else
                m_turns.push_back(source);
        }
        --m_queued;
        ++m_running;
        // The worker touches nothing but its own copy of the hash. The result is posted to
        // m_context's thread, where the counters and the job are changed.
        m_hashing.start([this, hash = std::move(hash)] {
            const bool result = hash.compute();
            QMetaObject::invokeMethod(
                &m_context,
                [this, hash, result] {
                    // The counts are released before finish(), since finish() continues the job
                    // and may run the caller's done(); code reached from there finds them up to
                    // date.
                    --m_running;
                    if (--m_perSource[hash.source] <= 0)
                        m_perSource.remove(hash.source);
                    hash.finish(result);
                    // One thread has just come free, and nothing else would start the next waiting
                    // hash.
                    startHashes();
                },
                Qt::QueuedConnection);
        });
    }
}

// done() is called once per packet, either before this function returns or later, when a sign-in's
// hash is finished. The caller has to cope with both.
void GatewayDispatcher::handle(QByteArrayView packet, const QString& clientId, const QString& address,
                               std::function<void(const Reply&)> done)
{
    amf::Result<amf::IncomingRequest> request = amf::decodeIncomingRequest(packet);
    const bool readable = request.ok();
    // Whether the packet was readable is tested first, because the calls exist only then.
    const bool tooMany = readable
        && (request->calls.size() > maxCallsPerPacket
            || size_t(std::count_if(request->calls.begin(), request->calls.end(), isCheck)) > maxChecksPerPacket);
    if (!readable || tooMany) {
        // Without a readable body there is no "/N" to answer to: one fault for the whole packet.
        amf::IncomingCall unknown;
        amf::ServerFault fault;
        fault.faultCode = ClinicFault::request;
        fault.faultString = readable ? QStringLiteral("Too many calls in one request.")
                                     : QStringLiteral("The request is not a remoting packet.");
        fault.faultDetail = QStringLiteral("");
        // The leading true marks a packet refused as a whole. A reply from proceed() carries
        // false, even if single calls in it failed.
        done(Reply{true, amf::encodeReply({amf::errorBody(unknown, fault)})});
        return;
    }
    auto job = std::make_shared<Job>();
    job->calls = std::move(request->calls);
    job->clientId = clientId;
    job->address = address;
    job->done = std::move(done);
    job->bodies.reserve(job->calls.size());
    proceed(job);
}

// Answers calls until the packet is done or a check comes up. startCheck() then takes over and
// calls back here once next has moved on, so calls after the check run with its outcome already in
// force. That re-entry stays shallow, as handle() admits one check per packet.
void GatewayDispatcher::proceed(const std::shared_ptr<Job>& job)
{
    while (job->next < job->calls.size()) {
        const amf::IncomingCall& call = job->calls[job->next];
        if (isCheck(call)) {
            startCheck(job, call);
            return;
        }
        job->bodies.push_back(answer(call, job->clientId, job->info(call)));
        ++job->next;
    }
    job->done(Reply{false, amf::encodeReply(job->bodies)});
}

// Runs the cheap tests at once and leaves the comparison to the pool. On every path one body is
// added, next moves by one and proceed() is called; missing any of these would leave the client
// without its reply.
void GatewayDispatcher::startCheck(const std::shared_ptr<Job>& job, const amf::IncomingCall& call)
{
    QString login;
    QString password;
    ClinicService::SignInAttempt attempt;
    const auto locked = [](qint64 ms) {
        // Rounds up, so the client is never told too short a wait: 60,001 ms gives 2 minutes, and
        // 0 gives 1.
        const qint64 minutes = qMax<qint64>(1, (ms + 59'999) / 60'000);
        // The detail carries the minutes alone, for the app to say it in the doctor's language.
        return ClinicFault(ClinicFault::signInLocked,
                           QStringLiteral("Too many failed sign-ins. Wait %1 minute(s) and try again.").arg(minutes),
                           QString::number(minutes));
    };
    // Throws inside answerWith() so that the refusal is encoded like any other call's fault.
    const auto refuse = [&](const ClinicFault& refused) {
        job->bodies.push_back(answerWith(call, job->info(call), [&]() -> amf::Value { throw refused; }));
        ++job->next;
        proceed(job);
    };
    try {
        // A success would bind nothing: the installation would read as signed in and be refused next.
        if (job->clientId.isEmpty()) {
            throw ClinicFault(ClinicFault::request,
                              QStringLiteral("The gateway address carries no client identifier in the app's form"
                                             " (an upper-case UUID)."));
        }
        // Must precede the two reads below, which index the arguments unchecked.
        requireArgumentCount(call.arguments, 2, call.operation);
        login = textArgument(call.arguments, 0, u"login");
        password = textArgument(call.arguments, 1, u"password");
        // Before any bookkeeping, so that no long text is ever kept or hashed.
        if (login.size() > SignInThrottle::maxLoginLength || password.size() > SignInThrottle::maxPasswordLength)
            throw ClinicFault(ClinicFault::request, QStringLiteral("The login or the password is too long."));
        // A positive answer is the time still to wait, in milliseconds. Asking before beginCheck()
        // spares the database a lookup for a login that is refused anyway.
        if (const qint64 ms = m_throttle.admit(login, job->address); ms > 0)
            throw locked(ms);
        attempt = m_service.beginCheck(login);
    } catch (const ClinicFault& refused) {
        refuse(refused);
        return;
    }
    // Read before this attempt is recorded below, so it reflects earlier ones only. Sources with
    // no recent failures skip the turns, which keeps their sign-ins quick while others pile up.
    const bool preferred = !m_throttle.hasRecentFailures(job->address);
    Hash hash;
    hash.source = SignInThrottle::sourceOf(job->address);
    // Captures copies, as it runs on a pool thread after this function's locals are gone.
    hash.compute = [attempt, password] { return ClinicService::passwordMatches(attempt, password); };
    hash.finish = [this, job, attempt, login](bool matches) {
        const amf::IncomingCall& current = job->calls[job->next];
        job->bodies.push_back(answerWith(current, job->info(current), [&] {
            // finishCheck() refuses by throwing, which skips succeeded(). A matching password that
            // is still refused, for instance on a disabled login, therefore does not count as a
            // success.
            const auto user = m_service.finishCheck(job->clientId, attempt, matches);
            if (matches)
                m_throttle.succeeded(login, job->address);
            return toValue(user);
        }));
        ++job->next;
        proceed(job);
    };
    // The queue is full for this source or altogether. locked(0) tells the client to wait one
    // minute, and the attempt is not recorded because no password was compared.
    if (!queueHash(std::move(hash), preferred)) {
        refuse(locked(0));
        return;
    }
    // Recorded when queued, not when decided, so that several attempts sent at once count before
    // the first result is known. The result arrives as a later event, so this comes before any
    // succeeded() for the same attempt.
    m_throttle.attempted(login, job->address);
}

amf::Body GatewayDispatcher::answer(const amf::IncomingCall& call, const QString& clientId, const amf::ReplyInfo& info)
{
    return answerWith(call, info, [&] { return invoke(call, clientId); });
}

// Runs result() inside the try, so a failure becomes the error body of this call alone and the
// packet's other calls are still answered.
amf::Body GatewayDispatcher::answerWith(const amf::IncomingCall& call, const amf::ReplyInfo& info,
                                        const std::function<amf::Value()>& result)
{
    amf::ServerFault fault;
    fault.faultDetail = QStringLiteral("");
    try {
        return amf::acknowledgeBody(call, result(), info);
    } catch (const ClinicFault& refused) {
        fault.faultCode = refused.code();
        fault.faultString = refused.message();
        if (!refused.detail().isEmpty())
            fault.faultDetail = refused.detail();
    } catch (const std::exception& error) {
        // The exception's own text goes to the log only; the client gets a general message that
        // reveals no internals.
        qWarning("gateway: a call failed: %s", qPrintable(ClinicText::forLog(QString::fromUtf8(error.what()))));
        fault.faultCode = ClinicFault::processing;
        fault.faultString = QStringLiteral("The server failed to process the call.");
    }
    return amf::errorBody(call, fault, info);
}

// Commands are handled before any service name is looked at. The ping and disconnect change
// nothing here, and only a logout ends the client's sign-in.
amf::Value GatewayDispatcher::invoke(const amf::IncomingCall& call, const QString& clientId)
{
    if (call.kind == amf::IncomingCall::Kind::Command) {
        switch (call.commandOperation) {
        case amf::CommandOperation::ClientPing:
        case amf::CommandOperation::Disconnect: return amf::Value(nullptr);
        case amf::CommandOperation::Logout: m_signIns.unbind(clientId); return amf::Value(nullptr);
        default:
            throw ClinicFault(ClinicFault::request,
                              QStringLiteral("Command %1 is not supported.").arg(call.commandOperation));
        }
    }

    const QString service = call.destination.isEmpty() ? call.source : call.destination;
    const std::vector<amf::Value>& args = call.arguments;
    if (service == authenticationService) {
        // check is started apart, in startCheck().
        throw ClinicFault(ClinicFault::request,
                          QStringLiteral("Unknown operation %1.").arg(call.operation.left(maxEchoedName)));
    }
    if (service == doctorService)
        return invokeDoctorService(call.operation, args, clientId);
    throw ClinicFault(ClinicFault::request, QStringLiteral("Unknown service."));
}

// Maps an operation name to a service method. Each branch that reads arguments checks their count
// first. Whether the client is signed in, and as which doctor, is left to the service, so
// malformed arguments are refused before that question comes up.
amf::Value GatewayDispatcher::invokeDoctorService(const QString& operation, const std::vector<amf::Value>& args,
                                                  const QString& clientId)
{
    if (operation == u"getPatientsShedule") {
        requireArgumentCount(args, 4, operation);
        return listValue(m_service.getPatientsShedule(clientId, textArgument(args, 0, u"doctor_id"),
                                                      textArgument(args, 1, u"date"), textArgument(args, 2, u"start"),
                                                      textArgument(args, 3, u"end")));
    }
    if (operation == u"getLazyPatients") {
        requireArgumentCount(args, 1, operation);
        return listValue(m_service.getLazyPatients(clientId, textArgument(args, 0, u"text")));
    }
    if (operation == u"getRooms") {
        requireArgumentCount(args, 0, operation);
        return listValue(m_service.getRooms(clientId));
    }
    if (operation == u"addTask") {
        requireArgumentCount(args, 1, operation);
        return amf::Value(m_service.addTask(clientId, toRecord<OrvantaMobileDoctorService_Task>(args[0], u"task")));
    }
    if (operation == u"deletePatients") {
        requireArgumentCount(args, 3, operation);
        return amf::Value(m_service.deletePatients(clientId, textArgument(args, 0, u"first argument"),
                                                   textArgument(args, 1, u"doctor_id"),
                                                   textArgument(args, 2, u"task_id")));
    }
    if (operation == u"getNextPatientCardNumber") {
        requireArgumentCount(args, 1, operation);
        // Null is a valid outcome of toInteger(), so a missing year needs its own refusal before
        // the value is used.
        const auto year = toInteger(args[0], u"year");
        if (!year)
            badArgument(QStringLiteral("The year is missing."));
        return amf::Value(m_service.getNextPatientCardNumber(clientId, *year));
    }
    if (operation == u"createPatientCard") {
        requireArgumentCount(args, 1, operation);
        return amf::Value(
            m_service.createPatientCard(clientId, toRecord<OrvantaMobileDoctorService_Patient>(args[0], u"patient")));
    }
    if (operation == u"registerTypes") {
        m_service.registerTypes(clientId);
        // The method returns nothing; null is sent so that the client still gets an
        // acknowledgement.
        return amf::Value(nullptr);
    }
    throw ClinicFault(ClinicFault::request, QStringLiteral("Unknown operation %1.").arg(operation.left(maxEchoedName)));
}
