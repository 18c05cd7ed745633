#pragma once

class IPollingToolbar;
class Controller;
class IVoteSession;
class VoteSessionStack;
class VoteSessionStackProcess;
class VoteTimer;

// The one way a polled question ends, whichever road leaves polling (stop
// button, countdown, instructor remote, base lost, toolbar closed, quit):
// stop the sources, finish the vote session after a bounded wait for the
// engine's readers, store it and have the session file rewritten. Each step
// runs once per question, so a later road finds it done. GUI thread only.
class QuestionEnd
{
public:
    QuestionEnd(Controller *controller, VoteSessionStack *stack, VoteSessionStackProcess *process,
                VoteTimer *timer, IPollingToolbar *toolbar);

    // The question that has just been started on the sources.
    void begin();
    // A question was started and is not stored yet.
    bool isPending() const;
    IVoteSession *session() const { return running; }

    // Stops the sources unless the session is stopping or finished already.
    void stopSources();
    // Stores the question (and so rewrites the session file) once.
    void store();
    // Everything at once, for the roads that do not wait for the engine's
    // own finish: stop, bounded wait, finish, store.
    void endNow();

private:
    bool isAlive() const;

    Controller *controller;
    VoteSessionStack *stack;
    VoteSessionStackProcess *process;
    VoteTimer *timer;
    IPollingToolbar *toolbar;
    IVoteSession *running = nullptr;
    bool stored = true;
};
