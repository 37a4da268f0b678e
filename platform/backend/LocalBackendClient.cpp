/*
 * Turns each backend operation into a closure for the server and a pending answer for the calling
 * world's queue, joined by a shared Reply. Send records the call, takes the current ticket,
 * submits the request unless a failure is injected, and queues the answer. RunWhenDue puts that
 * answer back until its latency has passed and the reply is published, then runs the caller's
 * callback. The ticket and the hold-back marks live in a State that waiting answers reach weakly,
 * so destroying the client cancels its callbacks. A login has to be answered before later calls
 * carry its ticket.
 */
#include "platform/backend/LocalBackendClient.h"

#include "platform/backend/server/LocalBackend.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace platform::backend {
namespace {

// Where the server's thread leaves an answer for the world's thread. The result is written before
// Publish and read only after IsReady or Await saw it published.
struct Reply {
    std::mutex mutex;
    std::condition_variable published;
    bool ready = false;  // guarded by mutex

    // Call it once the result is complete: locking the same mutex here and in IsReady or Await is
    // what makes the unguarded result visible to the reading thread.
    void Publish() {
        {
            const std::lock_guard lock(mutex);
            ready = true;
        }
        // Notifying after the lock is released keeps the woken thread from running straight into a
        // held mutex.
        published.notify_all();
    }
    bool IsReady() {
        const std::lock_guard lock(mutex);
        return ready;
    }
    void Await() {
        std::unique_lock lock(mutex);
        // The predicate returns at once if the reply was published before the wait began, and
        // sleeps again after a spurious wakeup.
        published.wait(lock, [this] { return ready; });
    }
};

// The untyped base lets PendingAnswer hold a reply whatever its T. The result stays empty until
// the server's closure or an injected failure fills it, so it must not be dereferenced before
// publication.
template <class T>
struct TypedReply : Reply {
    std::optional<BackendResult<T>> result;
};

// The catalog's custom data parsed where the answer is made, so the game thread that reads it
// does not parse it again. Text that does not parse stays text only: its reader reports it.
void ParseCustomData(std::vector<CatalogItem>& items) {
    for (CatalogItem& item : items) {
        if (!item.CustomData) continue;
        // The last argument turns exceptions off: malformed text gives a discarded value instead
        // of a throw while the request is being served.
        nlohmann::json parsed = nlohmann::json::parse(*item.CustomData, nullptr, false);
        if (!parsed.is_discarded()) item.ParsedCustomData = std::make_shared<const nlohmann::json>(std::move(parsed));
    }
}

// Stepped time waits for an answer that is due, so a run sees the same frames every time.
bool AwaitsDueAnswers(engine::World* world) {
    // No current world counts as stepped time, so a due answer is waited for and not put off.
    return !world || dynamic_cast<const engine::SteppedStopwatch*>(&world->Stopwatch()) != nullptr;
}

}  // namespace

// An answer waiting in a world's queue until its frame and time have come and the server has
// finished it. It holds the queue weakly: a queued item that held it strongly would keep the queue
// alive forever.
struct LocalBackendClient::PendingAnswer {
    std::weak_ptr<engine::MainThreadQueue> queue;
    std::weak_ptr<State> state;  // a gone client drops its answers
    // Queue runs still to pass. It drops below zero while a due answer keeps waiting for its
    // reply, which is why it is compared with > 0.
    int32_t framesLeft = 1;
    double dueTime = 0.0;
    // Rises with each answer the client queues, so a greater value means a later call.
    uint64_t sequence = 0;
    std::shared_ptr<Reply> reply;
    // Empty when the answer is to be dropped; the item then only makes stepped time wait for the
    // request.
    std::function<void()> answer;
};

void LocalBackendClient::Queue(const std::shared_ptr<PendingAnswer>& pending) {
    // If the world's queue is gone, the pending answer is released without running and neither
    // callback is called.
    if (const auto queue = pending->queue.lock()) queue->Post([pending] { RunWhenDue(pending); });
}

// Each queue run takes one frame off. With a latency of 3 the count goes 2, 1, 0: the first two
// runs put the item back and the third may answer, provided the due time has come as well.
void LocalBackendClient::RunWhenDue(const std::shared_ptr<PendingAnswer>& pending) {
    // Held strongly until the function returns, so the state outlives a callback that destroys the
    // client.
    const auto state = pending->state.lock();
    if (!state) return;
    --pending->framesLeft;
    engine::World* world = engine::World::Current();
    // Without a world there is no clock to read, so the time condition counts as met and the frame
    // count alone decides.
    const double now = world ? world->GetTime().unscaledTimeExact : pending->dueTime;
    // The tolerance absorbs rounding in the summed times: a due time of 0.1 + 0.2 is slightly
    // above 0.3, yet an answer checked at 0.3 is due.
    if (pending->framesLeft > 0 || now + 1e-9 < pending->dueTime) {
        Queue(pending);  // an item posted while the queue runs waits for the next frame
        return;
    }
    const int32_t frame = world ? world->GetTime().frameCount : 0;
    // Keeps answers in call order in real time. If 4 and 5 are due in frame 120 and 4 is not
    // ready, the marks become 120 and 4, so 5 is held back even when its reply is ready. In frame
    // 121 the mark no longer matches, and 4 is tried first because it was put back first.
    const bool heldBack = state->deferredFrame == frame && pending->sequence > state->deferredFrom;
    if (heldBack || !pending->reply->IsReady()) {
        if (AwaitsDueAnswers(world)) {
            // Blocks the world's thread until the server publishes, so the answer keeps its frame
            // however long the request takes.
            pending->reply->Await();
        } else {
            // Only an answer that is itself not ready sets the marks. If a held-back one did, it
            // would raise deferredFrom to its own sequence and let answers between the two
            // through.
            if (!heldBack) {
                state->deferredFrame = frame;
                state->deferredFrom = pending->sequence;
            }
            Queue(pending);
            return;
        }
    }
    if (pending->answer) pending->answer();
}

LocalBackendClient::LocalBackendClient(std::shared_ptr<LocalBackend> server)
    : m_server(std::move(server)), m_state(std::make_shared<State>()) {
    if (!m_server) throw std::invalid_argument("LocalBackendClient needs a server");
    // Has to follow the null check, since it already calls the server.
    m_clientId = m_server->AssignClientId();
}

LocalBackendClient::~LocalBackendClient() = default;

// Becomes true when the login's answer is delivered, not when the login is called, and false again
// once the backend rejects the current ticket.
bool LocalBackendClient::IsLoggedIn() const { return !m_state->ticket.empty(); }

// Uses up one injected failure per call. After a count of 2, two calls take the error and the
// third finds 0 and goes to the server.
std::optional<BackendError> LocalBackendClient::TakeInjectedFailure(BackendOperation operation) {
    const auto it = m_failures.find(operation);
    if (it == m_failures.end() || it->second.count <= 0) return std::nullopt;
    --it->second.count;
    return it->second.error;
}

bool LocalBackendClient::NeverAnswers(BackendOperation operation) const {
    return m_neverAnswerAll || m_neverAnswer.count(operation) > 0;
}

// Shared path of the backend operations. Serve runs against the server with the ticket and returns
// a BackendResult<T>; the callbacks run later from the world's queue, never inside this call, even
// for an injected failure.
template <class T, class Serve, class OnResult>
void LocalBackendClient::Send(BackendOperation operation, nlohmann::json arguments, Serve&& serve, OnResult onResult,
                              ErrorCallback onError) {
    engine::World* world = engine::World::Current();
    if (!world) {
        throw std::logic_error(std::string("Backend ") + ToString(operation) + " called outside a world's thread");
    }
    // Recorded before the injected failure is looked up, so calls that never reach the server are
    // counted too.
    m_calls.Add({operation, std::move(arguments)});
    // Copied at the time of the call: a request sent while a login is still unanswered carries the
    // old or empty ticket, whatever the login brings later.
    const std::string ticket = m_state->ticket;
    auto reply = std::make_shared<TypedReply<T>>();
    if (std::optional<BackendError> injected = TakeInjectedFailure(operation)) {
        reply->result.emplace(std::move(*injected));
        // Published at once, but the answer still goes through the queue and keeps the configured
        // latency.
        reply->Publish();
    } else {
        LocalBackend::Request request;
        // Captures by value, because the closure runs after Send has returned. It fills the result
        // without publishing it, since the outcome can still change in done.
        request.serve = [reply, ticket, serve = std::forward<Serve>(serve)](LocalBackend& server) {
            reply->result.emplace(serve(server, ticket));
            return reply->result->Ok();
        };
        // Publication waits for this step, so a caller never sees success for a request that was
        // not committed: the result left by serve is replaced with an error first.
        request.done = [reply](bool committed) {
            if (!committed) {
                reply->result.emplace(
                    BackendError(BackendErrorCode::InternalServerError, "The backend could not complete the request"));
            }
            reply->Publish();
        };
        request.client = m_clientId;
        m_server->Submit(std::move(request));
    }
    // Stepped time still waits for a dropped answer's request in its frame: from then on a test
    // finds it applied, every run alike.
    const bool dropAnswer = NeverAnswers(operation);
    // In real time nothing has to wait for a dropped answer. The request is already submitted, so
    // returning here loses only the callbacks.
    if (dropAnswer && !AwaitsDueAnswers(world)) return;

    auto pending = std::make_shared<PendingAnswer>();
    pending->queue = world->Queue();
    pending->state = m_state;
    // Latency is fixed per call; changing it later does not move answers already queued.
    pending->framesLeft = m_latencyFrames;
    pending->dueTime = world->GetTime().unscaledTimeExact + m_latencySeconds;
    pending->sequence = ++m_nextSequence;
    pending->reply = reply;
    if (!dropAnswer) {
        // The server is held as a raw pointer so that a queued answer does not keep it alive. It
        // is used only after the state is locked and before a callback can destroy the client.
        pending->answer = [weakState = std::weak_ptr<State>(m_state), server = m_server.get(), operation, ticket, reply,
                           onResult = std::move(onResult), onError = std::move(onError)] {
            const auto state = weakState.lock();
            if (!state) return;  // the client, and with it the server, is gone
            const BackendResult<T>& result = *reply->result;
            // The server has logged its unusable database once; an error per request would bury it.
            if (!result && server->OpenFailed()) return;
            if (result) {
                if (!onResult) return;
                // A void result has no value to pass, so this branch must be chosen at compile
                // time.
                if constexpr (std::is_void_v<T>) {
                    onResult();
                } else {
                    onResult(result.Value());
                }
                return;
            }
            // A copy, since the result is const. The ticket comparison below protects a newer
            // session: if a call sent with ticket A is rejected after a login stored B, B stays.
            BackendError error = result.Error();
            error.Endpoint = ToString(operation);
            // The backend no longer knows this session: the caller has to log in again.
            if (error.Code == BackendErrorCode::NotAuthenticated && state->ticket == ticket) state->ticket.clear();
            // Runs after the ticket is cleared, so the handler already sees IsLoggedIn as false
            // when its session was rejected and can log in again.
            if (onError) onError(error);
        };
    }
    Queue(pending);
}

void LocalBackendClient::LoginWithDeviceId(const DeviceLoginRequest& request, ResultCallback<LoginResult> onResult,
                                           ErrorCallback onError) {
    // The session becomes the client's when the answer arrives, as it would over a network.
    auto keepSession = [weakState = std::weak_ptr<State>(m_state), onResult = std::move(onResult)](const LoginResult& r) {
        // Stored before the caller's callback runs, so calls made from inside onResult already
        // carry the new ticket.
        if (const auto state = weakState.lock()) state->ticket = r.SessionTicket;
        if (onResult) onResult(r);
    };
    // The ticket argument is ignored, because a login does not depend on an earlier session.
    Send<LoginResult>(
        BackendOperation::LoginWithDeviceId, request.ToJson(),
        [=](LocalBackend& server, const std::string&) { return server.LoginWithDeviceId(request); }, ResultCallback<LoginResult>(keepSession),
        std::move(onError));
}

void LocalBackendClient::GetRoomServiceAuthToken(const std::string& applicationId, ResultCallback<std::string> onResult,
                                                 ErrorCallback onError) {
    // The closure's [=] copies the arguments behind the references, which may be gone when the
    // server gets to the request. The other operations rely on the same copy.
    Send<std::string>(
        BackendOperation::GetRoomServiceAuthToken, {{"ApplicationId", applicationId}},
        [=](LocalBackend& server, const std::string& ticket) { return server.GetRoomServiceAuthToken(ticket, applicationId); },
        std::move(onResult), std::move(onError));
}

void LocalBackendClient::LinkDevice(const LinkDeviceRequest& request, DoneCallback onResult, ErrorCallback onError) {
    Send<void>(
        BackendOperation::LinkDevice, request.ToJson(),
        [=](LocalBackend& server, const std::string& ticket) { return server.LinkDevice(ticket, request); }, std::move(onResult),
        std::move(onError));
}

void LocalBackendClient::UnlinkDevice(const std::string& deviceId, DoneCallback onResult, ErrorCallback onError) {
    Send<void>(
        BackendOperation::UnlinkDevice, {{"DeviceId", deviceId}},
        [=](LocalBackend& server, const std::string& ticket) { return server.UnlinkDevice(ticket, deviceId); }, std::move(onResult),
        std::move(onError));
}

void LocalBackendClient::GetPlayerCombinedInfo(const PlayerCombinedInfoRequest& request,
                                               ResultCallback<PlayerCombinedInfo> onResult, ErrorCallback onError) {
    Send<PlayerCombinedInfo>(
        BackendOperation::GetPlayerCombinedInfo, request.ToJson(),
        [=](LocalBackend& server, const std::string& ticket) { return server.GetPlayerCombinedInfo(ticket, request); },
        std::move(onResult), std::move(onError));
}

void LocalBackendClient::GetCatalogItems(const std::string& catalogVersion,
                                         ResultCallback<std::vector<CatalogItem>> onResult, ErrorCallback onError) {
    Send<std::vector<CatalogItem>>(
        BackendOperation::GetCatalogItems, {{"CatalogVersion", catalogVersion}},
        [=](LocalBackend& server, const std::string& ticket) {
            BackendResult<std::vector<CatalogItem>> result = server.GetCatalogItems(ticket, catalogVersion);
            // Runs while the request is served, before the reply is published, so no other thread
            // sees the items half filled. A failed result has no items and passes through
            // unchanged.
            if (result) ParseCustomData(result.Value());
            return result;
        },
        std::move(onResult), std::move(onError));
}

void LocalBackendClient::GetTitleData(const std::vector<std::string>& keys,
                                      ResultCallback<std::map<std::string, std::string>> onResult, ErrorCallback onError) {
    Send<std::map<std::string, std::string>>(
        BackendOperation::GetTitleData, {{"Keys", keys}},
        [=](LocalBackend& server, const std::string& ticket) { return server.GetTitleData(ticket, keys); }, std::move(onResult),
        std::move(onError));
}

void LocalBackendClient::GetTitleNews(std::optional<int32_t> count, ResultCallback<std::vector<TitleNewsItem>> onResult,
                                      ErrorCallback onError) {
    // A missing count is recorded as JSON null, which keeps it apart from an explicit 0 in the
    // call record.
    Send<std::vector<TitleNewsItem>>(
        BackendOperation::GetTitleNews, {{"Count", count ? nlohmann::json(*count) : nlohmann::json()}},
        [=](LocalBackend& server, const std::string& ticket) { return server.GetTitleNews(ticket, count); }, std::move(onResult),
        std::move(onError));
}

void LocalBackendClient::GetServerTime(ResultCallback<std::chrono::system_clock::time_point> onResult,
                                       ErrorCallback onError) {
    // The time is fixed when the request is served, so it has already aged by the remaining
    // latency when onResult receives it.
    Send<std::chrono::system_clock::time_point>(
        BackendOperation::GetServerTime, nlohmann::json::object(),
        [=](LocalBackend& server, const std::string& ticket) { return server.GetServerTime(ticket); }, std::move(onResult),
        std::move(onError));
}

void LocalBackendClient::GetUserData(const GetUserDataRequest& request, ResultCallback<UserDataResult> onResult,
                                     ErrorCallback onError) {
    Send<UserDataResult>(
        BackendOperation::GetUserData, request.ToJson(),
        [=](LocalBackend& server, const std::string& ticket) { return server.GetUserData(ticket, request); }, std::move(onResult),
        std::move(onError));
}

void LocalBackendClient::UpdateUserData(const UpdateUserDataRequest& request, ResultCallback<uint32_t> onResult,
                                        ErrorCallback onError) {
    Send<uint32_t>(
        BackendOperation::UpdateUserData, request.ToJson(),
        [=](LocalBackend& server, const std::string& ticket) { return server.UpdateUserData(ticket, request); }, std::move(onResult),
        std::move(onError));
}

void LocalBackendClient::UpdateDisplayName(const UpdateDisplayNameRequest& request, ResultCallback<std::string> onResult,
                                           ErrorCallback onError) {
    Send<std::string>(
        BackendOperation::UpdateDisplayName, request.ToJson(),
        [=](LocalBackend& server, const std::string& ticket) { return server.UpdateDisplayName(ticket, request); }, std::move(onResult),
        std::move(onError));
}

void LocalBackendClient::GetLeaderboard(const LeaderboardRequest& request,
                                        ResultCallback<std::vector<LeaderboardEntry>> onResult, ErrorCallback onError) {
    Send<std::vector<LeaderboardEntry>>(
        BackendOperation::GetLeaderboard, request.ToJson(),
        [=](LocalBackend& server, const std::string& ticket) { return server.GetLeaderboard(ticket, request); }, std::move(onResult),
        std::move(onError));
}

void LocalBackendClient::GetLeaderboardAroundPlayer(const LeaderboardAroundPlayerRequest& request,
                                                    ResultCallback<std::vector<LeaderboardEntry>> onResult,
                                                    ErrorCallback onError) {
    Send<std::vector<LeaderboardEntry>>(
        BackendOperation::GetLeaderboardAroundPlayer, request.ToJson(),
        [=](LocalBackend& server, const std::string& ticket) { return server.GetLeaderboardAroundPlayer(ticket, request); },
        std::move(onResult), std::move(onError));
}

void LocalBackendClient::ExecuteCloudScript(const CloudScriptRequest& request, ResultCallback<CloudScriptResult> onResult,
                                            ErrorCallback onError) {
    Send<CloudScriptResult>(
        BackendOperation::ExecuteCloudScript, request.ToJson(),
        [=](LocalBackend& server, const std::string& ticket) { return server.ExecuteCloudScript(ticket, request); }, std::move(onResult),
        std::move(onError));
}

void LocalBackendClient::PurchaseItem(const PurchaseItemRequest& request, ResultCallback<std::vector<ItemInstance>> onResult,
                                      ErrorCallback onError) {
    // With answers switched off for this operation the purchase is still submitted, but neither
    // callback tells the caller so.
    Send<std::vector<ItemInstance>>(
        BackendOperation::PurchaseItem, request.ToJson(),
        [=](LocalBackend& server, const std::string& ticket) { return server.PurchaseItem(ticket, request); }, std::move(onResult),
        std::move(onError));
}

// Values below 1 become 1. Frames and seconds must both have passed: 2 frames and 0.1 seconds at
// 0.02 seconds a frame come to about five frames.
void LocalBackendClient::SetLatencyFrames(int32_t frames) { m_latencyFrames = std::max<int32_t>(1, frames); }

void LocalBackendClient::SetLatencySeconds(double seconds) { m_latencySeconds = std::max(0.0, seconds); }

// Replaces what was set before and does not add to it: a count of 3 followed by a count of 1
// leaves one failure. A count of 0 or less ends the injection.
void LocalBackendClient::FailNext(BackendOperation operation, int32_t count, BackendError error) {
    m_failures[operation] = InjectedFailure{std::max<int32_t>(0, count), std::move(error)};
}

// Send reads this at the time of the call, so answers already queued still arrive.
void LocalBackendClient::SetNeverAnswer(BackendOperation operation, bool never) {
    if (never) {
        m_neverAnswer.insert(operation);
    } else {
        m_neverAnswer.erase(operation);
    }
}

// Independent of the per-operation set: switching it off leaves operations silenced by
// SetNeverAnswer silent.
void LocalBackendClient::SetNeverAnswerAll(bool never) { m_neverAnswerAll = never; }

// Counts the entries still held in the record, so calls removed by ClearCalls or no longer kept
// are missing from the number.
int32_t LocalBackendClient::CountCalls(BackendOperation operation) const {
    const auto& calls = m_calls.Entries();
    return static_cast<int32_t>(
        std::count_if(calls.begin(), calls.end(), [&](const BackendCall& c) { return c.Operation == operation; }));
}

}  // namespace platform::backend
