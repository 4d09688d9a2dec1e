#include "loopfiber.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <vector>

namespace {

// As deep as a statement thread's: the parser recurses.
constexpr std::size_t StackBytes = 4 * 1024 * 1024;
// Stacks a loop keeps for its next fibers instead of mapping new ones.
constexpr std::size_t KeptStacks = 16;

thread_local LoopFiber *starting = nullptr;
thread_local std::vector<void *> keptStacks;

std::size_t pageSize()
{
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

void *takeStack()
{
    if (!keptStacks.empty()) {
        void *stack = keptStacks.back();
        keptStacks.pop_back();
        return stack;
    }
    // Pages are only backed once touched; the lowest stays unmapped so an
    // overflow faults rather than writing over something else.
    void *stack = mmap(nullptr, StackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                       -1, 0);
    if (stack == MAP_FAILED)
        throw std::bad_alloc();
    mprotect(stack, pageSize(), PROT_NONE);
    return stack;
}

void keepStack(void *stack)
{
    if (keptStacks.size() < KeptStacks)
        keptStacks.push_back(stack);
    else
        munmap(stack, StackBytes);
}

} // namespace

struct LoopFiber::Alarm
{
    std::mutex mutex;
    LoopFiber *fiber = nullptr;
};

LoopFiber::LoopFiber(std::function<void()> work, QObject *parent)
    : QObject(parent), m_work(std::move(work)), m_alarm(std::make_shared<Alarm>())
{
    m_alarm->fiber = this;
}

LoopFiber::~LoopFiber()
{
    {
        const std::lock_guard lock(m_alarm->mutex);
        m_alarm->fiber = nullptr;
    }
    // Only a fiber that ended is destroyed: its stack holds nothing.
    Q_ASSERT(!m_running || m_done);
    if (m_stack)
        keepStack(m_stack);
}

void LoopFiber::start()
{
    m_stack = takeStack();
    getcontext(&m_fiber);
    m_fiber.uc_stack.ss_sp = static_cast<char *>(m_stack) + pageSize();
    m_fiber.uc_stack.ss_size = StackBytes - pageSize();
    m_fiber.uc_link = nullptr;
    makecontext(&m_fiber, &LoopFiber::entry, 0);
    starting = this;
    m_running = true;
    resume();
}

void LoopFiber::entry()
{
    LoopFiber *self = starting;
    starting = nullptr;
    try {
        self->m_work();
    } catch (...) {
        // The work answers its own errors; nothing may unwind past the fiber.
    }
    self->m_done = true;
    setcontext(&self->m_loop);
}

void LoopFiber::resume()
{
    storage::StatementWaiter *before = storage::StatementWaiter::install(this);
    swapcontext(&m_loop, &m_fiber);
    storage::StatementWaiter::install(before);
    if (!m_done)
        return;
    // Told on the loop's next turn: whoever resumed the fiber (a notifier)
    // may be deleted by what the receiver does.
    QMetaObject::invokeMethod(this, &LoopFiber::ended, Qt::QueuedConnection);
}

void LoopFiber::waitReadable(int socket, int timeoutMs)
{
    if (!m_readable || m_readable->socket() != socket) {
        delete m_readable;
        m_readable = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        connect(m_readable, &QSocketNotifier::activated, this, &LoopFiber::wake);
    }
    m_readable->setEnabled(true);
    suspend(timeoutMs);
    m_readable->setEnabled(false);
}

void LoopFiber::pause(int timeoutMs)
{
    m_pausing = true;
    suspend(timeoutMs);
    m_pausing = false;
}

storage::StatementWaiter::Wake LoopFiber::waker()
{
    const quint64 serial = ++m_wakeSerial;
    return std::make_shared<const std::function<void()>>([alarm = m_alarm, serial] {
        const std::lock_guard lock(alarm->mutex);
        // Posted while the fiber lives; Qt drops it if the fiber goes first.
        if (LoopFiber *fiber = alarm->fiber)
            QMetaObject::invokeMethod(fiber, [fiber, serial] { fiber->wakeFor(serial); }, Qt::QueuedConnection);
    });
}

void LoopFiber::suspend(int timeoutMs)
{
    if (!m_timeout) {
        m_timeout = new QTimer(this);
        m_timeout->setSingleShot(true);
        connect(m_timeout, &QTimer::timeout, this, &LoopFiber::wake);
    }
    m_timeout->start(timeoutMs);
    m_waiting = true;
    swapcontext(&m_fiber, &m_loop);
    m_waiting = false;
    m_timeout->stop();
}

void LoopFiber::wakeFor(quint64 serial)
{
    // A waker of an earlier pause comes too late.
    if (m_pausing && serial == m_wakeSerial)
        wake();
}

void LoopFiber::wake()
{
    // The notifier and the timer may both fire in one turn of the loop.
    if (m_waiting)
        resume();
}

QString LoopFiber::leave()
{
    m_left = true;
    return leavingReason();
}
