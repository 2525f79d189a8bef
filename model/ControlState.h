#ifndef MODEL_CONTROL_STATE_H
#define MODEL_CONTROL_STATE_H

#include <string>

class Process;

// One location of a compiled process. All locations of a model live in the
// System's table and keep their addresses for the life of the System.
class ControlState {
public:
    ControlState(int id, Process* process, int number, std::string name, bool committed, bool urgent)
        : process_(process), id_(id), number_(number), committed_(committed), urgent_(urgent),
          name_(std::move(name))
    {
    }

    Process* getProcess() const { return process_; }
    // The position in the System's location table (global location id).
    int getId() const { return id_; }
    // The position within its process (the number the protocol uses).
    int getNumber() const { return number_; }
    bool isCommitted() const { return committed_; }
    bool isUrgent() const { return urgent_; }
    const std::string& getName() const { return name_; }

private:
    Process* process_;
    int id_;
    int number_;
    bool committed_;
    bool urgent_;
    std::string name_;
};

#endif
