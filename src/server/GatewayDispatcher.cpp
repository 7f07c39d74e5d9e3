#include "GatewayDispatcher.h"

#include "SignInRegistry.h"

#include <QtDebug>

#include <cmath>
#include <memory>
#include <type_traits>

using namespace clinic;

namespace {

[[noreturn]] void badArgument(const QString& message)
{
    throw ClinicFault(ClinicFault::argument, message);
}

// A client batches a few calls at most; more in one packet is an attempt to tie up the server.
constexpr size_t maxCallsPerPacket = 32;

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
        if (d == std::trunc(d) && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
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
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9e15)
            badArgument(QStringLiteral("%1 must be a whole number.").arg(what));
        return qint64(d);
    }
    case amf::Type::String: {
        bool ok = false;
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
    return toText(args[index], what).value_or(QString());
}

// Reads an incoming record from a typed or anonymous object (or an associative array).
template <typename Record> Record toRecord(const amf::Value& value, QStringView what)
{
    const amf::Object* object = value.asObject();
    const amf::Array* array = value.asArray();
    if (!object && !(array && array->dense.empty()))
        badArgument(QStringLiteral("%1 must be an object.").arg(what));
    Record record;
    Record::fields(record, [&](const char16_t* name, auto& field) {
        const QStringView key(name);
        const amf::Value* member = object ? object->find(key) : array->find(key);
        const amf::Value& memberValue = member ? *member : amf::Value::undefined();
        using Field = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, Text>) {
            field = toText(memberValue, key);
        } else if constexpr (std::is_same_v<Field, qint32>) {
            const auto number = toInteger(memberValue, key);
            if (number
                && (*number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max()))
                badArgument(QStringLiteral("%1 is out of range.").arg(key));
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
    static const std::shared_ptr<const amf::Traits> traits = [] {
        auto t = std::make_shared<amf::Traits>();
        t->className = QStringView(Record::alias).toString();
        Record sample;
        Record::fields(
            sample, [&](const char16_t* name, const auto&) { t->sealedNames.push_back(QStringView(name).toString()); });
        return std::shared_ptr<const amf::Traits>(std::move(t));
    }();
    return traits;
}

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

GatewayDispatcher::GatewayDispatcher(ClinicService& service, SignInRegistry& signIns)
    : m_service(service), m_signIns(signIns)
{
}

GatewayDispatcher::Reply GatewayDispatcher::handle(QByteArrayView packet, const QString& clientId)
{
    amf::Result<amf::IncomingRequest> request = amf::decodeIncomingRequest(packet);
    const bool readable = request.ok();
    if (!readable || request->calls.size() > maxCallsPerPacket) {
        // Without a readable body there is no "/N" to answer to: one fault for the whole packet.
        amf::IncomingCall unknown;
        amf::ServerFault fault;
        fault.faultCode = ClinicFault::request;
        fault.faultString = readable ? QStringLiteral("Too many calls in one request.")
                                     : QStringLiteral("The request is not a remoting packet.");
        fault.faultDetail = QStringLiteral("");
        return Reply{true, amf::encodeReply({amf::errorBody(unknown, fault)})};
    }
    std::vector<amf::Body> bodies;
    bodies.reserve(request->calls.size());
    for (const amf::IncomingCall& call : request->calls) {
        amf::ReplyInfo info;
        // The installation's identifier doubles as its messaging client id.
        info.dsId = !clientId.isEmpty()                     ? clientId
            : (!call.dsId.isEmpty() && call.dsId != u"nil") ? call.dsId
                                                            : amf::newMessageId();
        bodies.push_back(answer(call, clientId, info));
    }
    return Reply{false, amf::encodeReply(bodies)};
}

amf::Body GatewayDispatcher::answer(const amf::IncomingCall& call, const QString& clientId, const amf::ReplyInfo& info)
{
    amf::ServerFault fault;
    fault.faultDetail = QStringLiteral("");
    try {
        return amf::acknowledgeBody(call, invoke(call, clientId), info);
    } catch (const ClinicFault& refused) {
        fault.faultCode = refused.code();
        fault.faultString = refused.message();
    } catch (const std::exception& error) {
        qWarning("gateway: a call failed: %s", error.what());
        fault.faultCode = ClinicFault::processing;
        fault.faultString = QStringLiteral("The server failed to process the call.");
    }
    return amf::errorBody(call, fault, info);
}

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
        if (call.operation != u"check")
            throw ClinicFault(ClinicFault::request,
                              QStringLiteral("Unknown operation %1.").arg(call.operation.left(maxEchoedName)));
        requireArgumentCount(args, 2, call.operation);
        return toValue(m_service.check(clientId, textArgument(args, 0, u"login"), textArgument(args, 1, u"password")));
    }
    if (service == doctorService)
        return invokeDoctorService(call.operation, args, clientId);
    throw ClinicFault(ClinicFault::request, QStringLiteral("Unknown service."));
}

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
        return amf::Value(nullptr);
    }
    throw ClinicFault(ClinicFault::request, QStringLiteral("Unknown operation %1.").arg(operation.left(maxEchoedName)));
}
