// Start-up queries (system row, daily login count) and an order creation
// against the loopback PostgreSQL stand-in. The client reaches the server
// through a counting relay, so each call reports its round trips (a turn of
// the client speaking after the server answered) beside its time.
#include "PostgresServer.h"

#include "document/CEnvParam.h"
#include "document/DatabaseConnection.h"
#include "online/DatabaseSettings.h"
#include "online/OrderQueries.h"
#include "online/RemoteDatabase.h"
#include "online/SystemInfoQueries.h"
#include "platform/Gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// Measures database calls by their time and by how often the client had to wait for an answer.
// main points the stored connection text at a local relay, whose threads pass bytes both ways and
// add to this counter. Each benchmark notes the counter before its loop and hands that value to
// reportTurns afterwards. The counter is atomic because relay threads write it while the benchmark
// thread reads it, and it is never reset, so only differences mean anything.
std::atomic<long> g_turns{0};

// Relays one client to the server, counting the client's turns.
void relay(int client, int serverPort)
{
    // The relay owns both sockets from here on and closes them on each way out.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(serverPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    // Starts as true so that the client's first bytes count as a turn. If the client sends three
    // chunks, the server answers and the client sends one more, that makes two turns, not four.
    bool serverSpokeLast = true;
    char buffer[65536];
    for (;;) {
        if (::poll(fds, 2, -1) < 0)
            break;
        bool done = false;
        for (int i = 0; i < 2 && !done; ++i) {
            // A hang-up or error also leads to the read, which then delivers any bytes left or
            // returns zero or less and ends the relay for both sides.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                done = true;
                break;
            }
            // Counted before the bytes are passed on, so a turn is already in the counter when the
            // server's answer to it reaches the client.
            if (i == 0 && serverSpokeLast)
                ++g_turns;
            serverSpokeLast = i == 1;
            // A socket may take only part of the buffer, so the rest is offered again until all of
            // it is sent.
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t n = ::write(fds[1 - i].fd, buffer + sent, static_cast<size_t>(got - sent));
                if (n <= 0) {
                    done = true;
                    break;
                }
                sent += n;
            }
        }
        if (done)
            break;
    }
    ::close(server);
    ::close(client);
}

// Listens on a loopback port and relays every connection to the server.
int startRelay(int serverPort)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is 0, so the system picks a free one at bind, and getsockname then
    // reads it back. This makes 0 free to mean failure in the return value.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    // The socket already listens, so clients that connect before this thread reaches accept wait
    // in the queue. The values are captured by copy because the thread outlives this function.
    std::thread([listener, serverPort] {
        for (;;) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::thread(relay, client, serverPort).detach();
        }
    }).detach();
    return ntohs(address.sin_port);
}


void reportTurns(benchmark::State& state, long before)
{
    // The library divides this by the number of iterations: 12 turns over 4 iterations are shown
    // as 3.
    state.counters["round_trips"] =
        benchmark::Counter(static_cast<double>(g_turns.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_StartupQueries(benchmark::State& state)
{
    // No connection is opened ahead of the loop here, so the turns of one made inside it are
    // counted too.
    const long before = g_turns.load();
    for (auto _ : state) {
        const tagSYSTEMINFO info = ReadSystemInfo(kSystemInfoConfigurationRow);
        if (info.found)
            CountDailyLogin();
        benchmark::DoNotOptimize(info.found);
    }
    reportTurns(state, before);
}
BENCHMARK(BM_StartupQueries)->Unit(benchmark::kMillisecond);

void BM_DailyLoginCountOnOpenConnection(benchmark::State& state)
{
    // Connecting before the counter is read keeps the turns of the login out of the result.
    if (ConnectDatabase(0) != 1) {
        state.SkipWithError("the database cannot be reached");
        return;
    }
    const long before = g_turns.load();
    for (auto _ : state)
        CountDailyLogin();
    reportTurns(state, before);
}
BENCHMARK(BM_DailyLoginCountOnOpenConnection)->Unit(benchmark::kMillisecond);

void BM_CreateOrder(benchmark::State& state)
{
    tagUSERINFO order;
    order[tagUSERINFO::AccountId] = "bench@example.com";
    order[tagUSERINFO::AlbumType] = platform::Gbk("经典相册");
    order.quantity = 1;
    int pages = 20;
    const long before = g_turns.load();
    for (auto _ : state) {
        order.pageCount = ++pages; // a new reservation every time
        benchmark::DoNotOptimize(CreateOrder(1, order));
    }
    reportTurns(state, before);
}
BENCHMARK(BM_CreateOrder)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Settings and secrets of the run go to a private folder.
    QTemporaryDir home;
    // Must come before anything looks up its settings folder, since Qt takes these paths from the
    // environment. setenv copies the value, so dir may go at the end of each pass.
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QByteArray dir = QFile::encodeName(home.path() + '/' + var);
        QDir().mkpath(QString::fromUtf8(dir));
        ::setenv(var, dir.constData(), 1);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        velmora::test::ServiceDatabase database;
        if (!database.IsReady()) {
            std::fprintf(stderr, "no PostgreSQL: %s\n", qPrintable(database.Why()));
            return 1;
        }
        const int relayPort = startRelay(database.Server().Port());
        if (relayPort == 0)
            return 1;
        QString text = database.Server().ConnectionText(database.Name());
        // The comma and semicolon keep the match to the port field: with server port 5432 and
        // relay port 40001, ",5432;" becomes ",40001;". Without this change the client would
        // bypass the relay and no turns would be counted.
        text.replace(QStringLiteral(",%1;").arg(database.Server().Port()), QStringLiteral(",%1;").arg(relayPort));
        if (!DatabaseSettings::StoreConnectionText(text))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        // Drops the client's connection while the server object still exists; that object is
        // destroyed at the end of this block.
        Env().m_database.reset();
    }
    benchmark::Shutdown();
    return 0;
}
