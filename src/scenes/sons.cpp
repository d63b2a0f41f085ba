#include "scenes/sons.h"

#include <array>
#include <cmath>
#include <tuple>
#include <utility>

#include "platform/audio/synth.h"

using engine::Envelope;
using engine::Synth;
using engine::Tone;
using engine::Waveform;

namespace {

constexpr int kTaxaDeAmostragem = 44100;
// The music has nothing above a few kHz; half the rate halves the work at start.
constexpr int kTaxaDaTrilha = 22050;

// Equal temperament, MIDI numbering (69 is A4 at 440 Hz).
double Frequencia(double nota) {
    return 440.0 * std::pow(2.0, (nota - 69.0) / 12.0);
}

engine::AudioClipPtr ClickBotao() {
    Synth synth(kTaxaDeAmostragem, 0.06);
    // A quick downward chirp with a breath of noise: soft, short, no ring.
    synth.add(Tone{.waveform = Waveform::Sine,
                   .duration = 0.025,
                   .frequency = 1800,
                   .frequencyEnd = 700,
                   .gain = 0.5,
                   .envelope = {.attack = 0.001, .decay = 0.024, .sustain = 0, .release = 0}});
    synth.add(Tone{.waveform = Waveform::Noise,
                   .duration = 0.006,
                   .gain = 0.15,
                   .envelope = {.attack = 0.0005, .decay = 0.0055, .sustain = 0, .release = 0},
                   .lowpass = 4000});
    return synth.render("clickBotao", 0.6f);
}

// Two short notes, the second 0.11 s after the first: falling for pause, rising for resume.
engine::AudioClipPtr BlipDeDuasNotas(std::string nome, int primeira, int segunda) {
    Synth synth(kTaxaDeAmostragem, 0.3);
    const Envelope envelope{.attack = 0.003, .decay = 0.04, .sustain = 0.5, .release = 0.09};
    for (const auto& [inicio, nota] : {std::pair{0.0, primeira}, std::pair{0.11, segunda}}) {
        synth.add(Tone{.waveform = Waveform::Triangle,
                       .start = inicio,
                       .duration = 0.07,
                       .frequency = Frequencia(nota),
                       .gain = 0.4,
                       .envelope = envelope,
                       .lowpass = 4000});
        synth.add(Tone{.waveform = Waveform::Sine,
                       .start = inicio,
                       .duration = 0.07,
                       .frequency = Frequencia(nota),
                       .gain = 0.25,
                       .envelope = envelope});
    }
    return synth.render(std::move(nome), 0.7f);
}

engine::AudioClipPtr GameOver() {
    Synth synth(kTaxaDeAmostragem, 1.5);
    const Envelope envelope{.attack = 0.005, .decay = 0.08, .sustain = 0.6, .release = 0.12};
    // G5, E5, C5 stepping down, then a long low C that sags to B as if losing its balance.
    struct Nota {
        double inicio;
        double duracao;
        double nota;
        double notaFinal;
        double liberacao;
    };
    constexpr std::array<Nota, 4> kNotas{{{0.00, 0.14, 79, 79, 0.12},
                                          {0.18, 0.14, 76, 76, 0.12},
                                          {0.36, 0.14, 72, 72, 0.12},
                                          {0.56, 0.50, 60, 59, 0.40}}};
    for (const Nota& n : kNotas) {
        Envelope e = envelope;
        e.release = n.liberacao;
        synth.add(Tone{.waveform = Waveform::Triangle,
                       .start = n.inicio,
                       .duration = n.duracao,
                       .frequency = Frequencia(n.nota),
                       .frequencyEnd = Frequencia(n.notaFinal),
                       .gain = 0.35,
                       .envelope = e,
                       .lowpass = 3000});
        synth.add(Tone{.waveform = Waveform::Sine,
                       .start = n.inicio,
                       .duration = n.duracao,
                       .frequency = Frequencia(n.nota - 12),
                       .frequencyEnd = Frequencia(n.notaFinal - 12),
                       .gain = 0.2,
                       .envelope = e});
    }
    return synth.render("gameover", 0.8f);
}

// A new best: a bright rising C major arpeggio that lands on a held, shimmering top C.
engine::AudioClipPtr Recorde() {
    Synth synth(kTaxaDeAmostragem, 1.3);
    const Envelope envelope{.attack = 0.004, .decay = 0.08, .sustain = 0.55, .release = 0.25};
    constexpr std::array<std::pair<double, int>, 5> kNotas{
        {{0.00, 72}, {0.08, 76}, {0.16, 79}, {0.24, 84}, {0.36, 88}}};
    for (const auto& [inicio, nota] : kNotas) {
        const double duracao = nota == 88 ? 0.55 : 0.09;
        synth.add(Tone{.waveform = Waveform::Triangle,
                       .start = inicio,
                       .duration = duracao,
                       .frequency = Frequencia(nota),
                       .gain = 0.35,
                       .envelope = envelope,
                       .lowpass = 5000});
        synth.add(Tone{.waveform = Waveform::Sine,
                       .start = inicio,
                       .duration = duracao,
                       .frequency = Frequencia(nota + 12) * 1.002,
                       .gain = 0.12,
                       .envelope = envelope});
    }
    return synth.render("recorde", 0.8f);
}

// An achievement: three bell strokes climbing to a held top note. A bell's overtone sits at 2.76
// times its note, which is what makes it ring rather than beep.
engine::AudioClipPtr SinoDeConquista() {
    Synth synth(kTaxaDeAmostragem, 1.4);
    constexpr std::array<std::pair<double, int>, 3> kNotas{{{0.00, 88}, {0.11, 95}, {0.22, 100}}};
    for (const auto& [inicio, nota] : kNotas) {
        const double soa = nota == 100 ? 1.0 : 0.45;
        synth.add(Tone{.waveform = Waveform::Sine,
                       .start = inicio,
                       .duration = 0.005,
                       .frequency = Frequencia(nota),
                       .gain = 0.4,
                       .envelope = {.attack = 0.002, .decay = 0, .sustain = 1, .release = soa}});
        synth.add(
            Tone{.waveform = Waveform::Sine,
                 .start = inicio,
                 .duration = 0.005,
                 .frequency = Frequencia(nota) * 2.76,
                 .gain = 0.12,
                 .envelope = {.attack = 0.001, .decay = 0, .sustain = 1, .release = soa / 3}});
    }
    return synth.render("conquista", 0.8f);
}

// A tick of the count: a tiny wooden click, quiet enough to repeat a dozen times in a second.
engine::AudioClipPtr Contagem() {
    Synth synth(kTaxaDeAmostragem, 0.05);
    synth.add(Tone{.waveform = Waveform::Triangle,
                   .duration = 0.002,
                   .frequency = 1400,
                   .frequencyEnd = 1100,
                   .gain = 0.5,
                   .envelope = {.attack = 0.001, .decay = 0, .sustain = 1, .release = 0.03},
                   .lowpass = 5000});
    return synth.render("contagem", 0.8f);
}

// The count arriving: a soft two-note landing, a fifth up.
engine::AudioClipPtr ChegadaDosPontos() {
    Synth synth(kTaxaDeAmostragem, 0.8);
    const Envelope envelope{.attack = 0.004, .decay = 0.1, .sustain = 0.4, .release = 0.35};
    for (const auto& [inicio, nota] : {std::pair{0.0, 67}, std::pair{0.1, 74}}) {
        synth.add(Tone{.waveform = Waveform::Triangle,
                       .start = inicio,
                       .duration = 0.12,
                       .frequency = Frequencia(nota),
                       .gain = 0.35,
                       .envelope = envelope,
                       .lowpass = 3500});
        synth.add(Tone{.waveform = Waveform::Sine,
                       .start = inicio,
                       .duration = 0.12,
                       .frequency = Frequencia(nota - 12),
                       .gain = 0.25,
                       .envelope = envelope});
    }
    return synth.render("pontos", 0.7f);
}

// A foot landing on the line: a soft low thump, a scuff of the sole and the line's short twang,
// a little lower for the right foot so that the two feet do not sound like a machine.
engine::AudioClipPtr Passo(std::string nome, double afinacao) {
    Synth synth(kTaxaDeAmostragem, 0.3);
    synth.add(Tone{.waveform = Waveform::Sine,
                   .duration = 0.05,
                   .frequency = 170 * afinacao,
                   .frequencyEnd = 60 * afinacao,
                   .gain = 0.8,
                   .envelope = {.attack = 0.002, .decay = 0.05, .sustain = 0, .release = 0}});
    synth.add(Tone{.waveform = Waveform::Noise,
                   .duration = 0.035,
                   .gain = 0.3,
                   .envelope = {.attack = 0.001, .decay = 0.034, .sustain = 0, .release = 0},
                   .lowpass = 1800 * afinacao});
    synth.add(Tone{.waveform = Waveform::Triangle,
                   .start = 0.004,
                   .duration = 0.003,
                   .frequency = 118 * afinacao,
                   .gain = 0.25,
                   .envelope = {.attack = 0.002, .decay = 0, .sustain = 1, .release = 0.22},
                   .lowpass = 900});
    return synth.render(std::move(nome), 0.95f);
}

// The wind: low rushing noise and a thinner airy layer, each in swells of its own period and
// strength, so the bed breathes; 12 s, wrapped into a seamless loop. Its loudness in the run
// comes from the source's volume.
engine::AudioClipPtr VentoContinuo() {
    constexpr double kDuracao = 12;
    Synth synth(kTaxaDaTrilha, kDuracao, true);
    struct Camada {
        double periodo;  // swells overlap by half, rising and falling over two periods
        double corte;
        std::array<double, 4> ganhos;  // of the swells in turn
    };
    constexpr std::array<Camada, 2> kCamadas{
        {{3.0, 380, {0.9, 0.5, 0.75, 0.6}}, {4.0, 1400, {0.12, 0.25, 0.18, 0.12}}}};
    for (const Camada& c : kCamadas) {
        std::size_t i = 0;
        for (double inicio = 0; inicio < kDuracao; inicio += c.periodo, ++i) {
            synth.add(Tone{
                .waveform = Waveform::Noise,
                .start = inicio,
                .duration = c.periodo,
                .gain = c.ganhos[i % c.ganhos.size()],
                .envelope = {.attack = c.periodo, .decay = 0, .sustain = 1, .release = c.periodo},
                .lowpass = c.corte});
        }
    }
    // Noise has rare high peaks: evened out, it sounds as full as the music at the same volume.
    return synth.render("vento", 0.9f, {.threshold = 0.35, .ratio = 4});
}

// The vulture's call: three harsh screeches sliding down, a rasp of breath in each.
engine::AudioClipPtr ChamadoDoAbutre() {
    Synth synth(kTaxaDeAmostragem, 2.0);
    const Envelope envelope{.attack = 0.02, .decay = 0.1, .sustain = 0.7, .release = 0.12};
    for (const double inicio : {0.0, 0.6, 1.2}) {
        // The harsh voice, and its body an octave below.
        for (const auto& [forma, oitava, corte] : {std::tuple{Waveform::Square, 1.0, 3200.0},
                                                   std::tuple{Waveform::Triangle, 0.5, 0.0}}) {
            synth.add(Tone{.waveform = forma,
                           .start = inicio,
                           .duration = 0.38,
                           .frequency = 1900 * oitava,
                           .frequencyEnd = 1250 * oitava,
                           .gain = 0.3,
                           .envelope = envelope,
                           .lowpass = corte,
                           .vibratoRate = 31,
                           .vibratoDepth = 0.025});
        }
        synth.add(Tone{.waveform = Waveform::Noise,
                       .start = inicio,
                       .duration = 0.38,
                       .gain = 0.12,
                       .envelope = envelope,
                       .lowpass = 4500});
    }
    // Evened out, so that even far off it cuts through the wind.
    return synth.render("abutre", 0.95f, {.threshold = 0.3, .ratio = 3});
}

// The rush of air as he drops: noise swelling and brightening, with a low body under it.
engine::AudioClipPtr Sopro() {
    Synth synth(kTaxaDeAmostragem, 1.3);
    const Envelope envelope{.attack = 0.35, .decay = 0.1, .sustain = 0.8, .release = 0.6};
    synth.add(Tone{.waveform = Waveform::Noise,
                   .duration = 0.6,
                   .gain = 0.9,
                   .envelope = envelope,
                   .lowpass = 300,
                   .lowpassEnd = 2600});
    synth.add(Tone{.waveform = Waveform::Noise,
                   .duration = 0.6,
                   .gain = 0.6,
                   .envelope = envelope,
                   .lowpass = 160});
    return synth.render("sopro", 0.8f);
}

// His cry: an "aaah" that falls away with him, wavering as a voice does.
engine::AudioClipPtr Grito() {
    Synth synth(kTaxaDeAmostragem, 1.6);
    const Envelope envelope{.attack = 0.04, .decay = 0.15, .sustain = 0.8, .release = 0.35};
    for (const auto& [forma, ganho] :
         {std::pair{Waveform::Square, 0.22}, std::pair{Waveform::Triangle, 0.4}}) {
        synth.add(Tone{.waveform = forma,
                       .start = 0.08,
                       .duration = 1.05,
                       .frequency = 640,
                       .frequencyEnd = 200,
                       .gain = ganho,
                       .envelope = envelope,
                       .lowpass = 1500,
                       .lowpassEnd = 700,
                       .vibratoRate = 6,
                       .vibratoDepth = 0.03});
    }
    return synth.render("grito", 0.8f);
}

// The music: eight bars at 96 beats a minute in C major (C G Am F, Am F C G), 20 s, looping.
// A soft pad, a round bass, a bell arpeggio with echoes, a simple tune and a wind of noise.
constexpr double kBatida = 60.0 / 96.0;
constexpr double kCompasso = 4 * kBatida;

struct Acorde {
    int raiz;  // MIDI note of the root, third octave
    bool menor;
};
constexpr std::array<Acorde, 8> kAcordes{{{48, false},
                                          {43, false},
                                          {45, true},
                                          {41, false},
                                          {45, true},
                                          {41, false},
                                          {48, false},
                                          {43, false}}};

std::array<int, 3> NotasDoAcorde(const Acorde& acorde) {
    const int base = acorde.raiz + 12;
    return {base, base + (acorde.menor ? 3 : 4), base + 7};
}

void Pad(Synth& synth, double inicio, const Acorde& acorde) {
    const Envelope envelope{.attack = 0.6, .decay = 0.4, .sustain = 0.8, .release = 1.0};
    for (const int nota : NotasDoAcorde(acorde)) {
        synth.add(Tone{.waveform = Waveform::Triangle,
                       .start = inicio,
                       .duration = kCompasso - 0.1,
                       .frequency = Frequencia(nota),
                       .gain = 0.05,
                       .envelope = envelope,
                       .lowpass = 900});
        synth.add(Tone{.waveform = Waveform::Sine,
                       .start = inicio,
                       .duration = kCompasso - 0.1,
                       .frequency = Frequencia(nota + 12) * 1.003,  // a slight detune, airy
                       .gain = 0.02,
                       .envelope = envelope});
    }
}

void Baixo(Synth& synth, double inicio, const Acorde& acorde) {
    const Envelope envelope{.attack = 0.02, .decay = 0.3, .sustain = 0.5, .release = 0.3};
    for (const double batida : {0.0, 2.0}) {
        synth.add(Tone{.waveform = Waveform::Sine,
                       .start = inicio + batida * kBatida,
                       .duration = 1.6 * kBatida,
                       .frequency = Frequencia(acorde.raiz - 12),
                       .gain = 0.22,
                       .envelope = envelope});
        synth.add(Tone{.waveform = Waveform::Triangle,
                       .start = inicio + batida * kBatida,
                       .duration = 1.6 * kBatida,
                       .frequency = Frequencia(acorde.raiz),
                       .gain = 0.05,
                       .envelope = envelope,
                       .lowpass = 600});
    }
}

// A tone and its echoes, each `atraso` seconds after the one before and `retorno` times as loud.
void ComEco(Synth& synth, Tone tom, int repeticoes, double atraso, double retorno) {
    for (int i = 0; i <= repeticoes; ++i) {
        synth.add(tom);
        tom.start += atraso;
        tom.gain *= retorno;
    }
}

void Arpejo(Synth& synth, double inicio, const Acorde& acorde) {
    const std::array<int, 3> notas = NotasDoAcorde(acorde);
    const std::array<int, 4> escala{notas[0] + 12, notas[1] + 12, notas[2] + 12, notas[0] + 24};
    constexpr std::array<int, 8> kPadrao{0, 1, 2, 3, 2, 1, 2, 1};
    for (std::size_t i = 0; i < kPadrao.size(); ++i) {
        ComEco(synth,
               Tone{.waveform = Waveform::Sine,
                    .start = inicio + static_cast<double>(i) * kBatida / 2,
                    .duration = 0.5,
                    .frequency = Frequencia(escala[kPadrao[i]]),
                    .gain = 0.045,
                    .envelope = {.attack = 0.004, .decay = 0.5, .sustain = 0, .release = 0}},
               2, 0.75 * kBatida, 0.4);
    }
}

void Melodia(Synth& synth) {
    struct Nota {
        double batidas;
        int nota;
    };
    // Four beats a bar, one bar a line.
    constexpr std::array<Nota, 23> kMelodia{{{2, 76}, {1, 79}, {1, 76}, {2, 74}, {1, 71}, {1, 74},
                                             {2, 72}, {1, 76}, {1, 72}, {3, 69}, {1, 72}, {1, 76},
                                             {1, 79}, {2, 81}, {1, 77}, {1, 76}, {2, 72}, {1, 79},
                                             {1, 76}, {1, 72}, {1, 76}, {3, 74}, {1, 71}}};
    const Envelope envelope{.attack = 0.04, .decay = 0.2, .sustain = 0.6, .release = 0.35};
    double batida = 0;
    for (const Nota& n : kMelodia) {
        for (const auto& [forma, ganho] :
             {std::pair{Waveform::Triangle, 0.06}, std::pair{Waveform::Sine, 0.05}}) {
            ComEco(synth,
                   Tone{.waveform = forma,
                        .start = batida * kBatida,
                        .duration = n.batidas * kBatida * 0.9,
                        .frequency = Frequencia(n.nota),
                        .gain = ganho,
                        .envelope = envelope,
                        .lowpass = 2500},
                   1, 1.5 * kBatida, 0.3);
        }
        batida += n.batidas;
    }
}

void Vento(Synth& synth, double duracao) {
    for (double inicio = 0; inicio < duracao; inicio += 2 * kCompasso) {
        synth.add(Tone{.waveform = Waveform::Noise,
                       .start = inicio,
                       .duration = kCompasso,
                       .gain = 0.2,
                       .envelope = {.attack = 2.0, .decay = 0, .sustain = 1, .release = 2.5},
                       .lowpass = 500});
    }
}

engine::AudioClipPtr TrilhaSonora() {
    const double duracao = kCompasso * static_cast<double>(kAcordes.size());
    // Wrapped: the tails of the last bar sound over the first, so the loop has no seam.
    Synth synth(kTaxaDaTrilha, duracao, true);
    for (std::size_t i = 0; i < kAcordes.size(); ++i) {
        const double inicio = static_cast<double>(i) * kCompasso;
        Pad(synth, inicio, kAcordes[i]);
        Baixo(synth, inicio, kAcordes[i]);
        Arpejo(synth, inicio, kAcordes[i]);
    }
    Melodia(synth);
    Vento(synth, duracao);
    // Evened out, so the tune carries at a game's usual level without its peaks clipping.
    return synth.render("trilhaSonora", 0.9f, {.threshold = 0.25, .ratio = 3});
}

}  // namespace

Sons SintetizarSons() {
    return Sons{.clickBotao = ClickBotao(),
                .pausa = BlipDeDuasNotas("pausa", 81, 76),
                .despausa = BlipDeDuasNotas("despausa", 76, 81),
                .gameover = GameOver(),
                .recorde = Recorde(),
                .conquista = SinoDeConquista(),
                .contagem = Contagem(),
                .pontos = ChegadaDosPontos(),
                .trilhaSonora = TrilhaSonora(),
                .passoEsquerdo = Passo("passoEsquerdo", 1.0),
                .passoDireito = Passo("passoDireito", 0.92),
                .vento = VentoContinuo(),
                .abutre = ChamadoDoAbutre(),
                .sopro = Sopro(),
                .grito = Grito()};
}
