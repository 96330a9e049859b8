#pragma once

// Queue and state machine behind Instrum.
class CommandPump
{
};
