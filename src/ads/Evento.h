#pragma once
// An event: handlers (an object and one of its operations) called in the order they subscribed.
// A handler may unsubscribe itself, or others, while the event is being raised: a handler taken
// off is not called afterwards, one added is first called at the next raise. A handler on a
// scene component that has been destroyed is passed over, so a forgotten unsubscription never
// calls a dead component.
#include <memory>
#include <vector>

#include "platform/core/ref.h"

class Evento {
public:
    template <class T>
    void Inscrever(T& objeto, void (T::*operacao)()) {
        inscricoes.push_back({std::make_unique<Alvo<T>>(objeto, operacao), true});
    }

    // Takes off the latest subscription of the same object and operation, if there is one.
    template <class T>
    void Desinscrever(T& objeto, void (T::*operacao)()) {
        const Alvo<T> procurado(objeto, operacao);
        for (auto it = inscricoes.rbegin(); it != inscricoes.rend(); ++it) {
            if (it->ativa && it->alvo->Igual(procurado)) {
                it->ativa = false;
                break;
            }
        }
        Compactar();
    }

    void Disparar() {
        ++disparando;
        const size_t total = inscricoes.size();
        for (size_t i = 0; i < total; ++i) {
            if (inscricoes[i].ativa) {
                const AlvoBase& alvo = *inscricoes[i].alvo;
                alvo.Chamar();
            }
        }
        --disparando;
        Compactar();
    }

    int Quantidade() const {
        int n = 0;
        for (const Inscricao& inscricao : inscricoes) {
            n += inscricao.ativa && inscricao.alvo->Vivo() ? 1 : 0;
        }
        return n;
    }

private:
    struct AlvoBase {
        virtual ~AlvoBase() = default;
        virtual void Chamar() const = 0;
        virtual bool Vivo() const = 0;
        virtual bool Igual(const AlvoBase& outro) const = 0;
    };

    template <class T>
    struct Alvo : AlvoBase {
        Alvo(T& o, void (T::*op)()) : objeto(&o), operacao(op) {
            if constexpr (requires { o.liveness(); }) {
                vida = o.liveness();
                vigiado = true;
            }
        }
        void Chamar() const override {
            if (Vivo()) {
                (objeto->*operacao)();
            }
        }
        bool Vivo() const override {
            if (!vigiado) {
                return true;
            }
            const auto v = vida.lock();
            return v && v->alive;
        }
        bool Igual(const AlvoBase& outro) const override {
            const auto* o = dynamic_cast<const Alvo<T>*>(&outro);
            return o && o->objeto == objeto && o->operacao == operacao;
        }

        T* objeto;
        void (T::*operacao)();
        std::weak_ptr<engine::Liveness> vida;
        bool vigiado = false;
    };

    struct Inscricao {
        std::unique_ptr<AlvoBase> alvo;
        bool ativa;
    };

    std::vector<Inscricao> inscricoes;
    int disparando = 0;

    // Subscriptions taken off during a raise leave the list once no raise is running.
    void Compactar() {
        if (disparando > 0) {
            return;
        }
        std::erase_if(inscricoes, [](const Inscricao& i) { return !i.ativa || !i.alvo->Vivo(); });
    }
};
