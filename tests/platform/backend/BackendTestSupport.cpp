/*
 * Runs a LocalBackend for tests, with a small catalog file and a clock held in a shared counter,
 * and offers helpers for logging in and queueing work. The catalog is written before the backend
 * opens, and a reopen uses the same options, so path and time carry over. ServerGate submits a
 * request that blocks the serving thread until the gate is opened.
 */
#include "tests/platform/backend/BackendTestSupport.h"

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace torvex::test {
namespace {

// CustomData appears both as a string holding JSON and as a plain object; keep both forms so that
// loading covers each.
constexpr const char* kTestCatalog = R"json({
  "CatalogVersion": "OfflineCatalog",
  "Catalog": [
    { "ItemId": "1", "ItemClass": "Weapon", "DisplayName": "Pistol", "Description": "Sidearm",
      "VirtualCurrencyPrices": { "SC": 0 }, "Tags": ["Pistol"],
      "CustomData": "{\"Total_Level_Count\":\"2\",\"Price\":\"0\"}" },
    { "ItemId": "1_1", "ItemClass": "WeaponSkin", "DisplayName": "Pistol Gold",
      "VirtualCurrencyPrices": { "HC": 50 }, "CustomData": { "Id": "1", "WeaponId": "1" } },
    { "ItemId": "StandardChest", "ItemClass": "Chest", "DisplayName": "Standard Chest",
      "VirtualCurrencyPrices": { "SC": 20000 }, "Consumable": { "UsageCount": 1 }, "IsStackable": true },
    { "ItemId": "StandardChestx5", "ItemClass": "Store", "DisplayName": "Five Standard Chests",
      "VirtualCurrencyPrices": { "SC": 100000 }, "Tags": ["Case"],
      "Bundle": { "BundledItems": ["StandardChest", "StandardChest", "StandardChest", "StandardChest", "StandardChest"],
                  "BundledVirtualCurrencies": { "HC": 5 } } }
  ]
})json";

}  // namespace

SysTime Utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    // The date becomes midnight UTC and the rest is added as durations, so hour 24 would give the
    // next day's midnight.
    return sys_days(year_month_day(std::chrono::year(year), std::chrono::month(month), std::chrono::day(day))) +
           hours(hour) + minutes(minute) + seconds(second);
}

SysTime TestStartTime() { return Utc(2024, 6, 12, 12); }

// The in-memory name is passed on unchanged; any other name becomes a file inside the folder. The
// folder member has to be initialised before the path that uses it.
TestBackend::TestBackend(const std::string& database, std::chrono::seconds sessionLifetime)
    : m_databasePath(database == ":memory:" ? database : (m_folder.Path() / database).string()),
      m_sessionLifetime(sessionLifetime),
      m_now(std::make_shared<std::atomic<int64_t>>(TestStartTime().time_since_epoch().count())) {
    // The temporary stream closes at the end of this statement, so the catalog is on disk before
    // Open reads it.
    std::ofstream(m_folder.Path() / "catalog.json") << kTestCatalog;
    auto opened = platform::backend::LocalBackend::Open(Options());
    if (!opened) throw std::runtime_error("TestBackend: " + opened.Error().Report());
    m_server = opened.Value();
}

void TestBackend::Reopen() {
    // Lets go of the old server before opening the same database again. If opening fails, the
    // exception leaves no server held.
    m_server.reset();
    auto opened = platform::backend::LocalBackend::Open(Options());
    if (!opened) throw std::runtime_error("TestBackend: " + opened.Error().Report());
    m_server = opened.Value();
}

platform::backend::LocalBackendOptions TestBackend::Options() const {
    platform::backend::LocalBackendOptions options;
    options.DatabasePath = m_databasePath;
    options.CatalogFile = m_folder.Path() / "catalog.json";
    options.SessionLifetime = m_sessionLifetime;
    // The clock copies the shared pointer, so the counter outlives this object if the server does,
    // and a changed time shows at the next reading.
    options.Clock = [now = m_now] { return SysTime(SysTime::duration(now->load())); };
    return options;
}

platform::backend::LoginResult TestBackend::Login(const std::string& deviceId) const {
    auto result = m_server->LoginWithDeviceId(DeviceLogin(deviceId));
    // A refused login marks the test as failed but does not stop it; the caller then gets an empty
    // result.
    EXPECT_TRUE(result.Ok()) << (result.Ok() ? "" : result.Error().Report());
    return result.Ok() ? result.Value() : platform::backend::LoginResult{};
}

platform::backend::DeviceLoginRequest DeviceLogin(const std::string& deviceId, bool create) {
    platform::backend::DeviceLoginRequest request;
    request.DeviceId = deviceId;
    request.DeviceModel = "TestPhone";
    request.OS = "TestOS 1";
    request.CreateAccount = create;
    request.TitleId = "8461";
    return request;
}

// Owned jointly by the gate and its queued request, so neither is left with dangling state. The
// mutex guards the flags and the thread id.
struct ServerGate::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    std::thread::id thread;
};

ServerGate::ServerGate(platform::backend::LocalBackend& server) : m_shared(std::make_shared<Shared>()) {
    SubmitTo(server, [shared = m_shared](platform::backend::LocalBackend&) {
        std::unique_lock lock(shared->mutex);
        shared->entered = true;
        shared->thread = std::this_thread::get_id();
        shared->changed.notify_all();
        // Waiting releases the mutex, which lets the constructor see that the request has entered
        // and lets Open set its flag.
        shared->changed.wait(lock, [&] { return shared->open; });
        return true;
    });
    std::unique_lock lock(m_shared->mutex);
    // The constructor returns only once the request is running, so the thread id is already set
    // when it is copied.
    m_shared->changed.wait(lock, [&] { return m_shared->entered; });
    m_serverThread = m_shared->thread;
}

// Opening here keeps the serving thread from staying blocked when a test ends early. A second Open
// is harmless, as the flag is never cleared.
ServerGate::~ServerGate() { Open(); }

void ServerGate::Open() {
    {
        const std::lock_guard lock(m_shared->mutex);
        // Set under the mutex so that the waiting request cannot miss the change between its check
        // and its sleep.
        m_shared->open = true;
    }
    m_shared->changed.notify_all();
}

// The work may run on another thread after this returns, so whatever the callables capture must
// live that long.
void SubmitTo(platform::backend::LocalBackend& server, std::function<bool(platform::backend::LocalBackend&)> serve,
              std::function<void(bool committed)> done, uint64_t client) {
    platform::backend::LocalBackend::Request request;
    request.serve = std::move(serve);
    request.done = std::move(done);
    request.client = client;
    server.Submit(std::move(request));
}

}  // namespace torvex::test
