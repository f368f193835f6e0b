#include "framework/net/http_transport.h"
#include "framework/net/net_connection.h"
#include "support/core_application.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <map>

using namespace cmp::fw;
using namespace std::chrono_literals;

// OpenSSL frees a thread's error state when the thread ends, and Qt's network
// thread may still be ending when the test process exits: its state would be
// reported as a leak at random.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libcrypto.so\n";
}

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Self-signed for IP 127.0.0.1, valid 2000 to 2100.
constexpr char certificatePem[] = R"(-----BEGIN CERTIFICATE-----
MIIBXTCCAQKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABPaqhVKQGfah2FJz
2l3WN53KXK7gdXe/ogjyj9hSKSos1qWnmNyUsmlCtnFRhWKcBsPnx1xoFaN5JZiw
xD/cd1GjQzBBMA8GA1UdEwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATAdBgNV
HQ4EFgQUVqpIIzfq8v0g9/UNh/SF+yGwcaAwCgYIKoZIzj0EAwIDSQAwRgIhAPtU
0yRTw+MmrtcbmD0AvS3DwuspQUbUJwgWm5Mmb34vAiEA1hCw06ERwhX9CuWm6j+e
puS8oNsc3za3cThmbmrCio8=
-----END CERTIFICATE-----
)";
constexpr char keyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgS/WyRqBWzz1ANjB6
alJAlQN0ojOBfM4JwqWV/lHb/gehRANCAAT2qoVSkBn2odhSc9pd1jedylyu4HV3
v6II8o/YUikqLNalp5jclLJpQrZxUYVinAbD58dcaBWjeSWYsMQ/3HdR
-----END PRIVATE KEY-----
)";

struct Request
{
    QByteArray method;
    QByteArray path;
    std::map<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

struct Response
{
    int status = 200;
    QByteArray body;
    enum class Then
    {
        Send,
        HangUp,  // close the connection without answering
        Silence, // keep it open and never answer
    } then = Then::Send;
};

// A minimal HTTP/1.1 server on 127.0.0.1, run by the same event loop the
// client waits in. Answers health checks itself; everything else by `respond`.
class StubServer
{
public:
    explicit StubServer(std::unique_ptr<QTcpServer> server = std::make_unique<QTcpServer>())
        : server_(std::move(server))
    {
        // Not newConnection: a TLS server has a socket to give only after the handshake.
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable,
                         [this] { accept(); });
        listen(0);
    }

    bool listen(quint16 port) { return server_->listen(QHostAddress::LocalHost, port); }
    quint16 port() const { return server_->serverPort(); }

    // The server goes away: no new connections, open ones closed.
    quint16 stop()
    {
        const quint16 was = port();
        server_->close();
        for (QTcpSocket* socket : server_->findChildren<QTcpSocket*>())
            socket->abort();
        return was;
    }

    std::function<Response(const Request&)> respond = [](const Request&) {
        return Response{200, R"({"ok":true,"result":{"null":true}})"};
    };
    std::vector<Request> received;
    bool healthy = true;

private:
    void accept()
    {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            socket->setParent(server_.get());
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { readFrom(socket); });
            // A TLS socket may have the request already, read during the handshake.
            readFrom(socket);
        }
    }

    void readFrom(QTcpSocket* socket)
    {
        buffers_[socket] += socket->readAll();
        serveWhenComplete(socket);
    }

    void serveWhenComplete(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> start = lines.front().trimmed().split(' ');
        request.method = start.value(0);
        request.path = start.value(1);
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
        }
        const qsizetype length = request.headers["content-length"].toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        received.push_back(request);
        if (!request.path.endsWith("/health"))
            answer(socket, respond(request));
        else
            answer(socket, healthy ? Response{200, R"({"ok":true})"} : Response{404, "Not found"});
    }

    static void answer(QTcpSocket* socket, const Response& response)
    {
        if (response.then == Response::Then::HangUp)
            socket->abort();
        if (response.then != Response::Then::Send)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) +
                      " Status\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      response.body);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

Response replyWith(const RemoteReply& reply, int status = 200)
{
    return {status, QJsonDocument(remoteReplyToJson(reply)).toJson()};
}

class HttpConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        options.connectTimeout = 2s;
        options.callTimeout = 500ms;
        TNetConnection::SetHttpOptions(options);
        pointAt(netCompras, stub.port());
    }
    void TearDown() override
    {
        TNetConnection::SetHttpOptions(HttpClientOptions{});
        TNetConnection::SignOut();
    }

    static void pointAt(TNetConnection& connection, quint16 port)
    {
        connection.SetWebURL("127.0.0.1");
        connection.SetWebPort(port);
    }
    static QString unreachable(const QString& reason, quint16 port)
    {
        return QStringLiteral("Não foi possível conectar ao servidor de aplicação em "
                              "127.0.0.1:%1: %2")
            .arg(port)
            .arg(reason);
    }
    QString unreachable(const QString& reason) const { return unreachable(reason, stub.port()); }

    HttpClientOptions options;
    StubServer stub;
    TNetConnection netCompras{"Cmp.rdmCompras"};
};

} // namespace

TEST_F(HttpConnection, shouldSignInUnderTheGivenPathAndSendCallsWithTheToken)
{
    stub.respond = [](const Request& request) {
        if (request.path == "/cmp/signin")
            return Response{200, R"({"ok":true,"token":"t0k3n","operator":"0001",)"
                                 R"("name":"João","expiresAt":"2026-12-07T18:00:00Z"})"};
        return replyWith({true, {}, RemoteValue::Array{"A", 2}, {"0001", "0101.0002"}});
    };

    netCompras.SetWebURL("http://127.0.0.1/cmp/");
    const SignInResult signedIn = netCompras.SignIn("0001", "segredo");
    ASSERT_TRUE(signedIn.ok) << signedIn.error.toStdString();
    std::vector<RemoteValue> args{"0001", "0101"};
    const RemoteReply reply = netCompras.Call("GetParam", args);

    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    EXPECT_EQ(reply.result, (RemoteValue::Array{"A", 2}));
    EXPECT_EQ(args, (std::vector<RemoteValue>{"0001", "0101.0002"}));
    // The path the administrator gave prefixes every request; the call carries the token.
    ASSERT_EQ(stub.received.size(), 3u);
    EXPECT_EQ(stub.received[0].path, "/cmp/health");
    EXPECT_EQ(stub.received[1].path, "/cmp/signin");
    EXPECT_EQ(stub.received[2].path, "/cmp/call");
    EXPECT_EQ(stub.received[2].headers.at("authorization"), "Bearer t0k3n");
    EXPECT_EQ(remoteCallFromJson(stub.received[2].json()).args,
              (std::vector<RemoteValue>{"0001", "0101"}));
}

TEST_F(HttpConnection, shouldTurnEveryBadAnswerIntoAReadableErrorOfItsKind)
{
    using enum FailureKind;
    const QString address = QString("O servidor de aplicação em 127.0.0.1:%1 ").arg(stub.port());
    const std::vector<std::tuple<Response, FailureKind, QString>> cases{
        {replyWith(RemoteReply::failure("Quantidade inválida."), 200), Refused,
         "Quantidade inválida."},
        {replyWith(RemoteReply::failure("Método desconhecido em Cmp.rdmCompras: X."), 404), Refused,
         "Método desconhecido em Cmp.rdmCompras: X."},
        {replyWith(RemoteReply::failure("Sessão expirada. Entre novamente."), 401), SessionEnded,
         "Sessão expirada. Entre novamente."},
        {replyWith(RemoteReply::failure("Banco de dados indisponível. Tente novamente."), 503),
         Unreachable, "Banco de dados indisponível. Tente novamente."},
        {{502, "<html>Bad Gateway</html>"},
         Unreachable,
         address + "respondeu com o erro HTTP 502 (Status)."},
        {{500, "<html>Internal Server Error</html>"},
         Refused,
         address + "respondeu com o erro HTTP 500 (Status)."},
        {{200, "{\"ok\":tru"},
         Unreachable,
         address + "enviou uma resposta ilegível: JSON malformado na posição"},
        {{200, R"({"ok":true})"},
         Unreachable,
         address + "enviou uma resposta ilegível: Resposta inválida: falta a chave 'result'"},
        {{200, {}, Response::Then::HangUp},
         Unreachable,
         unreachable("o servidor fechou a conexão")},
        {{200, {}, Response::Then::Silence},
         Unreachable,
         unreachable("sem resposta em 0,5 segundos")},
    };
    for (const auto& [response, kind, expected] : cases) {
        stub.respond = [&](const Request&) { return response; };
        const RemoteReply reply = netCompras.Call("GetParamCmp");
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.failureKind, kind) << expected.toStdString();
        EXPECT_TRUE(reply.error.startsWith(expected))
            << "expected: " << expected.toStdString() << "\n got: " << reply.error.toStdString();
    }

    // A refused sign-in is a refusal whatever the status; an unavailable server is not.
    for (const auto& [status, kind] : std::vector<std::pair<int, FailureKind>>{
             {401, Refused}, {429, Refused}, {503, Unreachable}}) {
        stub.respond = [status = status](const Request&) {
            return Response{status, R"({"ok":false,"error":"Tente mais tarde."})"};
        };
        const SignInResult result = netCompras.SignIn("0001", "segredo");
        EXPECT_EQ(result.error, "Tente mais tarde.");
        EXPECT_EQ(result.failureKind, kind) << status;
    }
}

TEST_F(HttpConnection, shouldRefuseAnUnusableAddressOrAPortWhereOurServerDoesNotAnswer)
{
    netCompras.SetWebURL("ftp://127.0.0.1");
    EXPECT_EQ(netCompras.Call("GetParamCmp").error,
              QString("Endereço do servidor de aplicação inválido: 'ftp://127.0.0.1' porta %1.")
                  .arg(stub.port()));

    stub.healthy = false;
    netCompras.SetWebURL("127.0.0.1");
    EXPECT_FALSE(netCompras.Connect());
    EXPECT_EQ(netCompras.Call("GetParamCmp").error,
              unreachable("o endereço não responde como servidor de aplicação (HTTP 404)"));
    EXPECT_EQ(stub.received.size(), 2u); // two health checks, no call
}

TEST(ServerUrl, shouldTakeHostsPortsAndPathsTheWayAdministratorsWriteThem)
{
    const std::vector<std::tuple<QString, int, QString>> cases{
        {"srv", 211, "http://srv:211"},
        {" srv ", 0, "http://srv:80"},
        {"https://srv", 0, "https://srv:443"},
        {"srv:8080", 211, "http://srv:8080"},
        {"http://10.0.0.5/cmp/", 211, "http://10.0.0.5:211/cmp"},
        {"http://[::1]", 8080, "http://[::1]:8080"},
        {"ftp://srv", 21, ""},
        {"http://user@srv", 80, ""},
        {"srv/?x=1", 80, ""},
        {"srv", 70000, ""},
    };
    for (const auto& [webURL, webPort, expected] : cases)
        EXPECT_EQ(serverUrl(webURL, webPort).toString(), expected)
            << webURL.toStdString() << " " << webPort;
}

TEST_F(HttpConnection, shouldTrustAConfiguredSelfSignedCertificateOnly)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificatePem));
    tls.setPrivateKey(QSslKey(keyPem, QSsl::Ec));
    auto sslServer = std::make_unique<QSslServer>();
    sslServer->setSslConfiguration(tls);
    StubServer secure(std::move(sslServer));
    netCompras.SetWebURL("https://127.0.0.1");
    netCompras.SetWebPort(secure.port());

    EXPECT_TRUE(netCompras.Call("GetParamCmp").error.contains("falha na conexão segura"));

    QTemporaryFile trusted;
    ASSERT_TRUE(trusted.open());
    trusted.write(certificatePem);
    trusted.close();
    options.caCertificatesFile = trusted.fileName();
    TNetConnection::SetHttpOptions(options);
    const RemoteReply reply = netCompras.Call("GetParamCmp");
    EXPECT_TRUE(reply.ok) << reply.error.toStdString();
}
