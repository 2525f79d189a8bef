#ifndef SEARCH_STORAGE_SWEEP_LINE_PASSED_WAITING_LIST_H
#define SEARCH_STORAGE_SWEEP_LINE_PASSED_WAITING_LIST_H

#include "base/Exceptions.h"
#include "model/code/Expression.h"
#include "search/storage/PassedWaitingList.h"
#include "search/storage/ProgressMeasure.h"
#include "search/storage/StateOrder.h"
#include "search/storage/StateSet.h"

#include <iostream>
#include <list>
#include <memory>
#include <utility>
#include <vector>

// A passed-waiting list that forgets explored states. States are kept in
// layers, one per value of the progress measure, each with an order and a
// set cloned from the prototypes (both owned). get always explores the
// first layer and drops it, with every state it stored, once it has no
// waiting key left; a state of a dropped layer is new again when reached
// later. Layers are kept in the order they are found: a new layer goes
// before the first layer whose measure is >= its own, at the end when
// there is none. "inserting (m)" and "removing (m)" are written to
// standard error whenever a layer is made or dropped.
//
// The list is itself the reference that get hands out; retrieve and
// release act on the first layer, which the current key belongs to.
template <class K>
class SweepLinePassedWaitingList : public PassedWaitingList, public GlobalStateReference {
public:
    // Takes both prototypes; the expressions give the measure's components.
    SweepLinePassedWaitingList(StateOrder<K>* order, StateSet<K>* set, std::vector<ExpressionHandle> progress)
        : orderPrototype_(order), setPrototype_(set), progress_(std::move(progress))
    {
    }
    ~SweepLinePassedWaitingList() override { clear(); }

    SweepLinePassedWaitingList(const SweepLinePassedWaitingList&) = delete;
    SweepLinePassedWaitingList& operator=(const SweepLinePassedWaitingList&) = delete;

    // Every layer's order, then its set.
    void start() override
    {
        for (Layer& layer : layers_) {
            layer.order->start();
            layer.set->start();
        }
    }
    void finish() override
    {
        for (Layer& layer : layers_) {
            layer.order->finish();
            layer.set->finish();
        }
    }
    // The prototypes, then every layer, order before set.
    void setProperty(const char* key, void* value) override
    {
        orderPrototype_->setProperty(key, value);
        setPrototype_->setProperty(key, value);
        for (Layer& layer : layers_) {
            layer.order->setProperty(key, value);
            layer.set->setProperty(key, value);
        }
    }

    // Stores the state in the layer of its measure; true when it is new.
    // Throws RuntimeError "Bad progress measure", the list unchanged, when
    // the state would need a new layer before the first one (the layer
    // being explored). Evaluation failures of the measure pass, the list
    // unchanged.
    bool put(GlobalState* state) override
    {
        ProgressMeasure measure(*state, progress_);
        typename std::list<Layer>::iterator layer = findLayer(measure);
        if (layer == layers_.end() || layer->measure != measure) {
            if (layer == layers_.begin() && !layers_.empty())
                throw RuntimeError("Bad progress measure");
            std::cerr << "inserting ";
            measure.print(std::cerr);
            std::cerr << std::endl;
            layer = layers_.emplace(layer, std::move(measure), orderPrototype_->clone(), setPrototype_->clone());
            layer->order->start();
            layer->set->start();
        }
        K key{};
        int flags = layer->set->insert(state, true, &key, false);
        if (flags & StateSet<K>::KEYED)
            layer->order->push(state, key);
        return (flags & StateSet<K>::NEW) != 0;
    }

    // The next waiting state of the first layer; exhausted layers are
    // dropped on the way. False when no layer is left.
    bool get(GlobalStateReference** out) override
    {
        while (!layers_.empty()) {
            Layer& first = layers_.front();
            while (first.order->pop(&current_)) {
                if (first.set->isStored(current_)) {
                    *out = this;
                    return true;
                }
                first.set->unlock(current_);
            }
            std::cerr << "removing ";
            first.measure.print(std::cerr);
            std::cerr << std::endl;
            drop();
        }
        return false;
    }

    void retrieve(GlobalState* state) override { layers_.front().set->retrieve(current_, state); }
    void release(bool discard) override
    {
        StateSet<K>& set = *layers_.front().set;
        if (discard)
            set.remove(current_);
        set.unlock(current_);
    }

    // The waiting keys of every layer.
    int size() override
    {
        int waiting = 0;
        for (const Layer& layer : layers_)
            waiting += layer.order->size();
        return waiting;
    }
    // Within a layer, in the prototype order's way.
    bool firstInFirstOut() const override { return orderPrototype_->firstInFirstOut(); }
    // Throws Bug "Not implemented": the list keeps no complete record of
    // the states it explored.
    pipeline::Source<GlobalStateReference*>* enumerate() override { throw Bug("Not implemented"); }
    // Drops every layer.
    void clear() override
    {
        while (!layers_.empty())
            drop();
    }

    // The layers' measures, first to last.
    std::vector<ProgressMeasure> measures() const
    {
        std::vector<ProgressMeasure> out;
        for (const Layer& layer : layers_)
            out.push_back(layer.measure);
        return out;
    }

private:
    struct Layer {
        Layer(ProgressMeasure m, StateOrder<K>* o, StateSet<K>* s) : measure(std::move(m)), order(o), set(s) {}

        ProgressMeasure measure;
        std::unique_ptr<StateOrder<K>> order;
        std::unique_ptr<StateSet<K>> set;
    };

    // The first layer whose measure is >= the given one.
    typename std::list<Layer>::iterator findLayer(const ProgressMeasure& measure)
    {
        typename std::list<Layer>::iterator layer = layers_.begin();
        while (layer != layers_.end() && !(layer->measure >= measure))
            ++layer;
        return layer;
    }

    // Unlocks the first layer's waiting keys and forgets the layer.
    void drop()
    {
        Layer& first = layers_.front();
        K key{};
        while (first.order->pop(&key))
            first.set->unlock(key);
        layers_.pop_front();
    }

    std::unique_ptr<StateOrder<K>> orderPrototype_;
    std::unique_ptr<StateSet<K>> setPrototype_;
    std::vector<ExpressionHandle> progress_;
    std::list<Layer> layers_;
    K current_{};
};

#endif
