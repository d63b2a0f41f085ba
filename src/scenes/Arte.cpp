/*
 * Builds the game's models in code from blobs, struts, boxes, frustums and lathes in one palette.
 * The drawing helpers write into a MeshBuilder whose colour, placement and face variation stay in
 * force until changed, so the order of calls matters and a placement is reset before parts given
 * in plain coordinates. The public functions return finished meshes, bundle them as shared
 * pointers, or hang them on scene objects as renderers.
 */
#include "scenes/Arte.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "scenes/AsasDoAbutre.h"
#include "scenes/Personagem.h"

using engine::Blob;
using engine::MeshBuilder;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// Set on the figura object, so it enlarges body, head, wings and the offsets between them
// together, while the vulture object itself keeps its scale.
constexpr float kEscalaDoAbutre = 1.7f;

// The palette: warm, soft colours that sit well in the pastel sky.
namespace Cor {
constexpr Vector3 kCorda{0.82f, 0.64f, 0.44f};
constexpr Vector3 kMadeira{0.62f, 0.39f, 0.26f};
constexpr Vector3 kLatao{0.96f, 0.76f, 0.36f};
constexpr Vector3 kPedra{0.74f, 0.58f, 0.52f};
constexpr Vector3 kPedraEscura{0.60f, 0.45f, 0.42f};
constexpr Vector3 kGrama{0.55f, 0.78f, 0.45f};
constexpr Vector3 kFolhas{0.42f, 0.70f, 0.40f};
constexpr Vector3 kFolhasClaras{0.56f, 0.80f, 0.44f};
constexpr Vector3 kTronco{0.52f, 0.34f, 0.24f};
constexpr Vector3 kNuvem{0.99f, 0.97f, 0.96f};
constexpr Vector3 kCoral{0.95f, 0.46f, 0.41f};
constexpr Vector3 kCreme{0.99f, 0.91f, 0.74f};
constexpr Vector3 kTurquesa{0.36f, 0.72f, 0.74f};
constexpr Vector3 kAmarelo{0.99f, 0.81f, 0.36f};
constexpr Vector3 kLavanda{0.72f, 0.62f, 0.87f};
constexpr Vector3 kPessego{0.99f, 0.72f, 0.58f};
constexpr Vector3 kCesto{0.66f, 0.46f, 0.29f};
constexpr Vector3 kVermelho{0.90f, 0.30f, 0.30f};
constexpr Vector3 kAzul{0.36f, 0.52f, 0.86f};
constexpr Vector3 kVerde{0.40f, 0.74f, 0.50f};
constexpr Vector3 kBranco{0.97f, 0.97f, 0.97f};
constexpr Vector3 kLaranja{0.98f, 0.62f, 0.24f};
constexpr Vector3 kPrata{0.84f, 0.82f, 0.90f};
constexpr Vector3 kEscuro{0.16f, 0.13f, 0.12f};
constexpr Vector3 kPenas{0.27f, 0.20f, 0.17f};
constexpr Vector3 kPenasEscuras{0.19f, 0.15f, 0.13f};
constexpr Vector3 kPenasClaras{0.56f, 0.51f, 0.49f};
constexpr Vector3 kGola{0.92f, 0.88f, 0.80f};
constexpr Vector3 kCabecaDoAbutre{0.86f, 0.43f, 0.39f};
constexpr Vector3 kMarfim{0.94f, 0.89f, 0.72f};
constexpr Vector3 kPele{0.96f, 0.76f, 0.62f};
constexpr Vector3 kCabelo{0.32f, 0.21f, 0.16f};
constexpr Vector3 kCamisa{0.88f, 0.27f, 0.27f};
constexpr Vector3 kListra{0.98f, 0.94f, 0.86f};
constexpr Vector3 kCalca{0.21f, 0.26f, 0.46f};
constexpr Vector3 kSapato{0.27f, 0.19f, 0.16f};
}  // namespace Cor

// The rotation that takes +y onto +z. Lathe profiles grow along y, so this lays them along the z
// axis: a ring at height 10 ends up at z 10.
const Quaternion kYParaZ(Vector3(0, 1, 0), Vector3(0, 0, 1));

// Moves the mesh into a shared, read-only one, so that several renderers can hold the same
// geometry and none can change it for the others.
MalhaCompartilhada Compartilhar(engine::Mesh malha) {
    return std::make_shared<const engine::Mesh>(std::move(malha));
}

// A puff flattened at the common base height of its cloud.
Blob Bolha(Vector3 centro, Vector3 raios, float base, std::uint32_t semente) {
    // Big puffs get a finer blob, small ones the coarsest: a radius of 1.3 gives detail 1 and 0.85
    // gives 0. Only the x radius decides.
    const int detalhe = raios.x >= 0.9f ? 1 : 0;
    // The last value is the cut height in units of the puff's own radius. Base -0.55, centre -0.2
    // and radius 0.7 give -0.5, so this puff ends at the same height as its neighbours despite its
    // different size.
    return {centro, raios, detalhe, 0.12f, semente, (base - centro.y) / raios.y};
}

// --- The line

void Poste(MeshBuilder& b, float x) {
    b.setColour(Cor::kMadeira);
    b.addStrut({x, -0.1f, 0}, {x, 0.42f, 0}, 0.045f, 0.04f, 6);
    b.setColour(Cor::kLatao);
    // A cut at -2 lies well below the bottom of the ball, which is at -1, so the blob stays whole.
    // The other blobs given -2 use it the same way.
    b.addBlob({{x, 0.47f, 0}, {0.07f, 0.07f, 0.07f}, 0, 0, 3, -2});
    b.setColour(Cor::kVermelho);
    const Vector3 flamula[] = {{x, 0.40f, 0}, {x, 0.28f, 0}, {x, 0.35f, -0.22f}};
    b.addDoubleSidedPolygon(flamula);
}

// --- Scenery

// A mesh made by one drawing of the builder.
template <class Desenho>
engine::Mesh Construida(Desenho&& desenho) {
    // A fresh builder for each drawing keeps colour, placement and variation from leaking from one
    // mesh into the next.
    MeshBuilder b;
    desenho(b);
    return b.build();
}

void Ilha(MeshBuilder& b) {
    // The rock is built upside down so its pressed-flat side becomes the top.
    b.setFaceVariation(0.06f);
    b.setColour(Cor::kPedra);
    b.setPlacement({0, 0, 0}, engine::identityRotation(), {1, -1, 1});
    // The cut falls at 1.45 - 0.8 * 1.7 = 0.09, which the mirrored placement turns into a flat top
    // at y -0.09. The grass disc, from -0.12 to 0, covers it.
    b.addBlob({{0, 1.45f, 0}, {1.9f, 1.7f, 1.8f}, 1, 0.22f, 11, -0.8f});
    b.setColour(Cor::kPedraEscura);
    b.addBlob({{0.2f, 2.7f, -0.1f}, {0.9f, 0.9f, 0.8f}, 0, 0.25f, 12, -2});
    // Without this reset the grass would be mirrored as well and lie from 0 to 0.12, above the
    // height where trees and flags have their foot.
    b.setPlacement({0, 0, 0});
    b.setFaceVariation(0.04f);
    b.setColour(Cor::kGrama);
    b.addFrustum({0, -0.12f, 0}, 1.78f, 1.68f, 0.12f, 8);
}

void Balao(MeshBuilder& b, int variante) {
    static constexpr std::array<std::array<Vector3, 2>, kVariantesDeBalao> kListras{{
        {Cor::kCoral, Cor::kCreme},
        {Cor::kTurquesa, Cor::kAmarelo},
        {Cor::kLavanda, Cor::kPessego},
    }};
    // A number past the table wraps round: one equal to its size picks the first pair again. The
    // index is unsigned, so the caller must not pass a negative variant.
    const auto& listras = kListras[static_cast<std::size_t>(variante) % kListras.size()];
    const Vector4 setores[] = {Vector4(listras[0], 1), Vector4(listras[1], 1)};
    // Pairs of radius and height. The envelope is open at the mouth, 0.32 wide in radius at y 0,
    // is widest at 1.3, and closes at the crown, where the radius reaches 0 at 3.05.
    const Vector2 perfil[] = {{0.32f, 0},     {0.9f, 0.55f},  {1.3f, 1.4f},
                              {1.22f, 2.25f}, {0.72f, 2.88f}, {0, 3.05f}};
    b.addLathe({0, 0, 0}, perfil, 10, setores);
    b.setColour(Cor::kCesto);
    b.setFaceVariation(0.05f);
    b.addBox({0, -1.22f, 0}, {0.5f, 0.4f, 0.5f});
    b.setColour(Cor::kMadeira);
    b.addBox({0, -1.0f, 0}, {0.56f, 0.06f, 0.56f});
    b.setColour(Cor::kEscuro);
    for (const float x : {-0.24f, 0.24f}) {
        for (const float z : {-0.24f, 0.24f}) {
            // The ropes lean outwards, from 0.24 at the basket to 0.288 in x and z, and end at y
            // 0.05, a little above the mouth, so that they reach the envelope's edge.
            b.addStrut({x, -1.0f, z}, {x * 1.2f, 0.05f, z * 1.2f}, 0.012f, 0.012f, 3);
        }
    }
    b.setColour(Cor::kLaranja);
    b.addFrustum({0, -0.55f, 0}, 0.08f, 0.12f, 0.18f, 4);
}

void Pipa(MeshBuilder& b) {
    const Vector3 topo{0, 0.9f, 0};
    const Vector3 direita{0.62f, 0.18f, 0};
    const Vector3 base{0, -0.9f, 0};
    const Vector3 esquerda{-0.62f, 0.18f, 0};
    // The sail bows back from the wind a little at the crossing of the spars.
    const Vector3 meio{0, 0.18f, -0.12f};
    // The triangles go round the kite taking two neighbouring corners at a time and share meio, so
    // they meet there without a gap. Colours are matched by index, so cores needs one entry for
    // each panel.
    const std::array<std::array<Vector3, 3>, 4> panos{{{topo, direita, meio},
                                                       {direita, base, meio},
                                                       {base, esquerda, meio},
                                                       {esquerda, topo, meio}}};
    const Vector3 cores[] = {Cor::kVermelho, Cor::kAmarelo, Cor::kAzul, Cor::kVerde};
    for (std::size_t i = 0; i < panos.size(); ++i) {
        b.setColour(cores[i]);
        b.addDoubleSidedPolygon(panos[i]);
    }
    b.setColour(Cor::kMadeira);
    b.addStrut(topo, base, 0.012f, 0.012f, 3);
    b.addStrut(esquerda, direita, 0.012f, 0.012f, 3);
    // The tail: bows along a string that curls in the wind.
    Vector3 no = base;
    for (int i = 0; i < 5; ++i) {
        const float t = static_cast<float>(i + 1);
        // Knots are measured from base, not from the knot before: the first hangs at y -1.22 and
        // the fifth at -2.5, having drifted back to z -0.25. The variable no only carries the
        // start of the next piece of string.
        const Vector3 proximo{0.12f * std::sin(t * 1.3f), base.y - 0.32f * t, -0.05f * t};
        b.setColour(Cor::kEscuro);
        b.addStrut(no, proximo, 0.006f, 0.006f, 3);
        b.setColour(i % 2 == 0 ? Cor::kVermelho : Cor::kAmarelo);
        const Vector3 laco[] = {proximo + Vector3(-0.09f, 0.04f, 0), proximo,
                                proximo + Vector3(-0.09f, -0.04f, 0)};
        const Vector3 laco2[] = {proximo + Vector3(0.09f, 0.04f, 0), proximo,
                                 proximo + Vector3(0.09f, -0.04f, 0)};
        b.addDoubleSidedPolygon(laco);
        b.addDoubleSidedPolygon(laco2);
        no = proximo;
    }
}

void Dirigivel(MeshBuilder& b) {
    const Vector2 casco[] = {{0, 0},        {0.55f, 0.35f}, {0.95f, 1.2f},
                             {0.98f, 2.6f}, {0.62f, 3.8f},  {0, 4.3f}};
    b.setFaceVariation(0.03f);
    b.setColour(Cor::kPrata);
    // The hull is 4.3 long, so moving it back by half of that centres it on the origin, with its
    // tail at z -2.15 and its nose at 2.15.
    b.setPlacement({0, 0, -2.15f}, kYParaZ);
    b.addLathe({0, 0, 0}, casco, 10);
    b.setColour(Cor::kCoral);
    // The band's radius of 1.03 exceeds the hull's widest, 0.98, so it stands clear of the skin
    // instead of being hidden in it. Heights 1.9 to 2.35 become z -0.25 to 0.2.
    const Vector2 faixa[] = {{1.03f, 1.9f}, {1.03f, 2.35f}};
    b.addLathe({0, 0, 0}, faixa, 10);
    // The fins and the gondola are given in plain coordinates, with z along the hull, so the
    // turned placement must end here.
    b.setPlacement({0, 0, 0});
    // Four fins at the tail, a cross seen from behind.
    b.setColour(Cor::kCoral);
    for (int i = 0; i < 4; ++i) {
        // A quarter turn per fin: i = 0 points along +x and i = 1 along +y. Every corner is a
        // multiple of that direction plus a z offset, so one outline serves all four.
        const float a = static_cast<float>(i) * 1.5707964f;
        const Vector3 fora(std::cos(a), std::sin(a), 0);
        const Vector3 aleta[] = {
            fora * 0.25f + Vector3(0, 0, -1.25f), fora * 0.9f + Vector3(0, 0, -2.0f),
            fora * 0.9f + Vector3(0, 0, -1.55f), fora * 0.55f + Vector3(0, 0, -0.9f)};
        b.addDoubleSidedPolygon(aleta);
    }
    b.setColour(Cor::kCesto);
    b.addBox({0, -1.05f, 0.2f}, {0.36f, 0.26f, 0.9f});
    b.setColour(Cor::kEscuro);
    // A little wider than the gondola, 0.38 against 0.36, so the dark band shows 0.01 proud on
    // both sides.
    b.addBox({0, -1.02f, 0.2f}, {0.38f, 0.08f, 0.7f});
    b.setColour(Cor::kMadeira);
    b.addStrut({0, -0.92f, 0.55f}, {0, -0.8f, 0.6f}, 0.03f, 0.03f, 4);
    b.addStrut({0, -0.92f, -0.15f}, {0, -0.8f, -0.2f}, 0.03f, 0.03f, 4);
}

// --- The vulture

void Asa(MeshBuilder& b) {
    // Covert feathers over the arm, the hand beyond them, fingered primaries at the tip and the
    // pale flight feathers along the trailing edge, spreading towards -x from the joint.
    b.setColour(Cor::kPenas);
    const Vector3 braco[] = {
        {0, 0, 0.12f}, {-0.55f, 0.03f, 0.1f}, {-0.55f, 0.01f, -0.2f}, {0, 0, -0.18f}};
    b.addDoubleSidedPolygon(braco);
    b.setColour(Cor::kPenasEscuras);
    const Vector3 mao[] = {{-0.55f, 0.03f, 0.1f},
                           {-0.84f, 0.05f, 0.05f},
                           {-0.84f, 0.03f, -0.15f},
                           {-0.55f, 0.01f, -0.2f}};
    b.addDoubleSidedPolygon(mao);
    b.setColour(Cor::kEscuro);
    for (int i = 0; i < 4; ++i) {
        const float k = static_cast<float>(i);
        // The feathers start 0.05 apart but are 0.045 deep at the root, which leaves a slit of
        // 0.005 between them. Their tips draw in from x -1.08 for the first to -0.975 for the
        // fourth.
        const float frente = 0.05f - k * 0.05f;
        const Vector3 dedo[] = {{-0.84f, 0.05f, frente},
                                {-1.08f + 0.035f * k, 0.07f, frente - 0.035f},
                                {-0.84f, 0.04f, frente - 0.045f}};
        b.addDoubleSidedPolygon(dedo);
    }
    b.setColour(Cor::kPenasClaras);
    const Vector3 remiges[] = {{0, -0.004f, -0.18f},
                               {-0.55f, 0.006f, -0.2f},
                               {-0.82f, 0.02f, -0.17f},
                               {-0.55f, 0.004f, -0.3f},
                               {0, -0.006f, -0.27f}};
    b.addDoubleSidedPolygon(remiges);
    // The feathered arm along the leading edge: seen from straight ahead, as the walker sees the
    // vulture come, a flat wing is a hairline; the arm keeps it a dark bar.
    b.setColour(Cor::kPenasEscuras);
    b.addStrut({-0.005f, 0.01f, 0.09f}, {-0.55f, 0.03f, 0.07f}, 0.05f, 0.035f, 5);
    b.addStrut({-0.55f, 0.03f, 0.07f}, {-0.84f, 0.045f, 0.03f}, 0.035f, 0.02f, 5);
}

engine::Mesh MalhaDaAsa(bool direita) {
    MeshBuilder b;
    // One drawing serves both wings: scaling x by -1 carries the first feather's tip from -1.08 to
    // 1.08. The joint is at the origin, so the wing turns about its root when its object is
    // rotated.
    b.setPlacement({0, 0, 0}, engine::identityRotation(), {direita ? -1.0f : 1.0f, 1, 1});
    Asa(b);
    return b.build();
}

engine::Mesh MalhaDoCorpoDoAbutre() {
    MeshBuilder b;
    b.setFaceVariation(0.05f);
    b.setColour(Cor::kPenas);
    b.addBlob({{0, 0, 0}, {0.19f, 0.16f, 0.4f}, 1, 0.1f, 21, -2});
    b.setColour(Cor::kGola);
    b.addBlob({{0, 0.04f, 0.28f}, {0.14f, 0.12f, 0.11f}, 0, 0.15f, 22, -2});
    b.setColour(Cor::kPenasEscuras);
    const Vector3 cauda[] = {
        {0, 0.02f, -0.3f}, {-0.15f, 0, -0.6f}, {0, 0, -0.67f}, {0.15f, 0, -0.6f}};
    b.addDoubleSidedPolygon(cauda);
    b.setColour(Cor::kPele);
    for (const float x : {-0.06f, 0.06f}) {
        // The legs trail back under the body, from z -0.05 to -0.3, while dropping just 0.04.
        b.addStrut({x, -0.11f, -0.05f}, {x, -0.15f, -0.3f}, 0.018f, 0.012f, 3);
    }
    return b.build();
}

engine::Mesh MalhaDaCabecaDoAbutre() {
    MeshBuilder b;
    b.setColour(Cor::kCabecaDoAbutre);
    // The neck starts at the origin, which MontarAbutre puts at the head's joint, so turning the
    // head object swings neck, skull and beak together.
    b.addStrut({0, 0, 0}, {0, 0.04f, 0.14f}, 0.045f, 0.04f, 5);
    b.addBlob({{0, 0.05f, 0.19f}, {0.075f, 0.07f, 0.1f}, 0, 0.08f, 31, -2});
    b.setColour(Cor::kMarfim);
    b.addStrut({0, 0.055f, 0.26f}, {0, 0.025f, 0.35f}, 0.03f, 0.006f, 5);
    // A short strut falling from y 0.03 to 0 at the tip of the beak forms its hook.
    b.addStrut({0, 0.03f, 0.34f}, {0, 0.0f, 0.35f}, 0.01f, 0.003f, 4);
    b.setColour(Cor::kEscuro);
    for (const float x : {-0.055f, 0.055f}) {
        b.addBox({x, 0.08f, 0.22f}, {0.02f, 0.02f, 0.02f});
    }
    return b.build();
}

// --- The walker

// A limb or the hips: a segment filling the joint's box top to bottom, its cross-section the
// box's width and depth, narrowing to `afinar` of them at its far (lower) end.
void Segmento(MeshBuilder& b, Vector3 centro, Vector3 tamanho, float afinar, int lados) {
    // The origin goes to the bottom of the box and x and z are scaled to half its width and depth,
    // so the radii below are shares of the box. A width of 0.2 with afinar 0.78 is 0.156 wide at
    // the bottom and 0.2 at the top. Height is passed in real units, hence the y scale of 1.
    b.setPlacement(centro - Vector3(0, tamanho.y / 2, 0), engine::identityRotation(),
                   {tamanho.x / 2, 1, tamanho.z / 2});
    b.addFrustum({0, 0, 0}, afinar, 1, tamanho.y, lados);
    b.setPlacement({0, 0, 0});
}

void Tronco(MeshBuilder& b, const Articulacao& a) {
    // Stripes of the walker's shirt, wider at the shoulders.
    constexpr int kListras = 4;
    const float altura = a.tamanhoDaPeca.y / kListras;
    const float base = a.centroDaPeca.y - a.tamanhoDaPeca.y / 2;
    for (int i = 0; i < kListras; ++i) {
        // A stripe starts at the width where the one below ended, so the sides run without steps:
        // the first goes from 0.82 to 0.865 of the box and the last from 0.955 to 1.
        const float de = 0.82f + 0.18f * static_cast<float>(i) / kListras;
        const float ate = 0.82f + 0.18f * static_cast<float>(i + 1) / kListras;
        b.setColour(i % 2 == 0 ? Cor::kCamisa : Cor::kListra);
        b.setPlacement({a.centroDaPeca.x, base + altura * static_cast<float>(i), a.centroDaPeca.z},
                       engine::identityRotation(),
                       {a.tamanhoDaPeca.x / 2, 1, a.tamanhoDaPeca.z / 2});
        b.addFrustum({0, 0, 0}, de, ate, altura, 6);
    }
    b.setPlacement({0, 0, 0});
}

void Cabeca(MeshBuilder& b, const Articulacao& a) {
    const Vector3 c = a.centroDaPeca;
    const Vector3 r = a.tamanhoDaPeca * 0.5f;
    b.setColour(Cor::kPele);
    b.addBlob({c, r * Vector3(0.9f, 0.92f, 0.86f), 1, 0.04f, 41, -2});
    b.setColour(Cor::kCabelo);
    // The hair is a wider blob set up and back, cut at 0.05 of its own height radius. That is 0.12
    // + 0.05 * 0.86 = 0.163 of r.y above the centre, so it leaves a cap and keeps the face bare.
    b.addBlob({c + Vector3(0, r.y * 0.12f, -r.z * 0.1f), r * Vector3(0.95f, 0.86f, 0.9f), 1, 0.05f,
               42, 0.05f});
    b.setColour(Cor::kPessego);
    b.addBox(c + Vector3(0, -r.y * 0.05f, r.z * 0.86f), {0.035f, 0.045f, 0.05f});
    b.setColour(Cor::kEscuro);
    for (const float x : {-0.35f, 0.35f}) {
        // Eyes and nose are placed in shares of the head's box but have fixed sizes, so changing
        // the box moves them without enlarging them.
        b.addBox(c + Vector3(r.x * x, r.y * 0.1f, r.z * 0.8f), {0.016f, 0.022f, 0.02f});
    }
}

void Antebraco(MeshBuilder& b, const Articulacao& a) {
    // The forearm leaves room at its end for the hand on the pole.
    const float comprimento = a.tamanhoDaPeca.y;
    // The hand's radius. With a box 0.3 long and 0.1 wide it is 0.055: the arm takes 0.19, and the
    // hand, centred 0.245 below the top, fills the rest exactly to the bottom. The length must
    // exceed two radii, or the arm's segment has no height left.
    const float mao = a.tamanhoDaPeca.x * 0.55f;
    const Vector3 topo = a.centroDaPeca + Vector3(0, comprimento / 2, 0);
    b.setColour(Cor::kPele);
    Segmento(b, topo - Vector3(0, (comprimento - 2 * mao) / 2, 0),
             {a.tamanhoDaPeca.x * 0.85f, comprimento - 2 * mao, a.tamanhoDaPeca.z * 0.85f}, 0.8f,
             6);
    b.addBlob({topo - Vector3(0, comprimento - mao, 0), Vector3(mao), 0, 0, 43, -2});
}

void Vara(MeshBuilder& b, const Articulacao& a) {
    const float meia = a.tamanhoDaPeca.x / 2;
    const float raio = a.tamanhoDaPeca.y / 2;
    b.setColour(Cor::kMadeira);
    // The rod stops 0.06 short of the box's end. The ball, centred 0.04 short with a radius of
    // 0.04, covers the rod's end and finishes exactly at the edge of the box.
    b.addStrut(a.centroDaPeca - Vector3(meia - 0.06f, 0, 0),
               a.centroDaPeca + Vector3(meia - 0.06f, 0, 0), raio, raio, 4);
    b.setColour(Cor::kVermelho);
    for (const float lado : {-1.0f, 1.0f}) {
        b.addBlob({a.centroDaPeca + Vector3(lado * (meia - 0.04f), 0, 0),
                   {0.04f, 0.04f, 0.04f},
                   0,
                   0,
                   44,
                   -2});
    }
}

// Matching prefixes lets one test serve both sides of the body. A joint whose name begins with
// "pe" gets the shoe colour here and the foot shape in MalhaDaPecaDoPersonagem, which matters when
// naming a new one. Forearms do not come here, as they are drawn in skin colour.
Vector3 CorDaPeca(std::string_view nome) {
    if (nome.starts_with("ombro") || nome.starts_with("braco")) {
        return Cor::kCamisa;
    }
    if (nome.starts_with("pe")) {
        return Cor::kSapato;
    }
    return Cor::kCalca;
}

}  // namespace

engine::Mesh MalhaDaFita(bool ponta) {
    // A sheet in the x-y plane, facing the camera behind the walker whichever way it swings.
    const float largura = ponta ? 0.035f : 0.05f;
    const float fim = ponta ? 0.004f : 0.035f;
    MeshBuilder b;
    b.setColour(ponta ? Cor::kAmarelo : Cor::kVermelho);
    const Vector3 fita[] = {{-largura / 2, 0, 0},
                            {largura / 2, 0, 0},
                            {fim / 2, -kComprimentoDaFita, 0},
                            {-fim / 2, -kComprimentoDaFita, 0}};
    b.addDoubleSidedPolygon(fita);
    return b.build();
}

engine::Mesh MalhaDaLinha() {
    MeshBuilder b;
    constexpr float kRaio = 0.04f;
    // Rings every four units keep the fog, worked out at the corners, even along the rope.
    constexpr int kAneis = 10;
    // The profile begins and ends at radius 0, which closes the rope at both ends. The loop runs
    // to kAneis inclusive, as ten spans need eleven rings.
    std::vector<Vector2> perfil{{0, 0}};
    for (int i = 0; i <= kAneis; ++i) {
        perfil.emplace_back(kRaio, kComprimentoDaLinha * static_cast<float>(i) / kAneis);
    }
    perfil.emplace_back(0, kComprimentoDaLinha);
    b.setColour(Cor::kCorda);
    // Lowering the axis by the radius brings the top of the rope to about y 0, the height that
    // things standing on it are measured from.
    b.setPlacement({0, -kRaio, 0}, kYParaZ);
    b.addLathe({0, 0, 0}, perfil, 6);
    b.setPlacement({0, 0, 0});

    // The rock at the start of the line is where the walker waits on the menu (at x 0.58, z -0.08,
    // his feet a hair below the rope's top), so its grass reaches his feet.
    b.setFaceVariation(0.06f);
    b.setColour(Cor::kPedra);
    b.addBlob({{0.2f, -0.42f, -0.35f}, {1.0f, 0.36f, 0.8f}, 1, 0.25f, 1, -2});
    b.setColour(Cor::kGrama);
    b.addFrustum({0.2f, -0.11f, -0.35f}, 0.92f, 0.84f, 0.08f, 8);
    // Posts and beam are drawn in even colours; without this they would take the rock's variation.
    b.setFaceVariation(0);
    Poste(b, -0.28f);
    Poste(b, 0.28f);
    b.setColour(Cor::kMadeira);
    // The beam lies at y -0.1, where both posts have their foot, and reaches 0.02 past them on
    // either side.
    b.addStrut({-0.3f, -0.1f, 0}, {0.3f, -0.1f, 0}, 0.03f, 0.03f, 5);
    return b.build();
}

engine::Mesh MalhaDaNuvem(int variante) {
    MeshBuilder b;
    b.setColour(Cor::kNuvem);
    b.setFaceVariation(0.035f);
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: -1 becomes the last variant instead of falling outside the range.
    switch (((variante % kVariantesDeNuvem) + kVariantesDeNuvem) % kVariantesDeNuvem) {
        case 0: {
            const float base = -0.55f;
            b.addBlob(Bolha({0, 0, 0}, {1.3f, 1.0f, 1.1f}, base, 101));
            b.addBlob(Bolha({-1.1f, -0.2f, 0.2f}, {0.85f, 0.7f, 0.8f}, base, 102));
            b.addBlob(Bolha({1.1f, -0.25f, -0.1f}, {0.8f, 0.65f, 0.75f}, base, 103));
            b.addBlob(Bolha({0.3f, 0.55f, -0.2f}, {0.75f, 0.7f, 0.7f}, base, 104));
            b.addBlob(Bolha({-0.3f, -0.2f, 0.8f}, {0.6f, 0.5f, 0.55f}, base, 105));
            break;
        }
        case 1: {
            const float base = -0.4f;
            b.addBlob(Bolha({-0.9f, 0, 0}, {1.0f, 0.8f, 0.9f}, base, 111));
            b.addBlob(Bolha({0.5f, 0.15f, 0.1f}, {1.05f, 0.9f, 0.9f}, base, 112));
            b.addBlob(Bolha({1.5f, -0.1f, -0.2f}, {0.7f, 0.55f, 0.65f}, base, 113));
            b.addBlob(Bolha({-0.1f, -0.1f, -0.6f}, {0.8f, 0.6f, 0.6f}, base, 114));
            break;
        }
        default: {
            const float base = -0.3f;
            b.addBlob(Bolha({0, 0, 0}, {0.65f, 0.5f, 0.55f}, base, 121));
            b.addBlob(Bolha({0.6f, -0.1f, 0.1f}, {0.45f, 0.38f, 0.4f}, base, 122));
            b.addBlob(Bolha({-0.55f, -0.12f, -0.05f}, {0.42f, 0.34f, 0.38f}, base, 123));
            break;
        }
    }
    return b.build();
}

engine::Mesh MalhaDoBalao(int variante) {
    // The sign is dropped because Balao turns the number into an unsigned index. Thus -1 gives the
    // same stripes as 1, unlike the clouds, where -1 means the last variant.
    return Construida([variante](MeshBuilder& b) { Balao(b, std::abs(variante)); });
}

engine::Mesh MalhaDaIlha() {
    return Construida(Ilha);
}

engine::Mesh MalhaDaArvore() {
    MeshBuilder b;
    // A foot at y 0 matches the top of the grass built in Ilha, so the tree stands on the island
    // when both share an origin. At x 0.62 and z 0.35 it is well inside the grass's radius of
    // 1.68.
    const Vector3 pe{0.62f, 0, 0.35f};
    b.setColour(Cor::kTronco);
    b.addStrut(pe, pe + Vector3(0, 0.7f, 0), 0.1f, 0.07f, 6);
    b.setFaceVariation(0.07f);
    b.setColour(Cor::kFolhas);
    b.addBlob({pe + Vector3(0, 0.95f, 0), {0.55f, 0.5f, 0.55f}, 1, 0.15f, 51, -2});
    b.setColour(Cor::kFolhasClaras);
    b.addBlob({pe + Vector3(0.18f, 1.3f, -0.1f), {0.35f, 0.33f, 0.35f}, 0, 0.1f, 52, -2});
    return b.build();
}

engine::Mesh MalhaDaBandeira() {
    MeshBuilder b;
    // The same ground height as the tree but on the opposite side, so both can stand on one
    // island.
    const Vector3 pe{-0.7f, 0, -0.45f};
    b.setColour(Cor::kBranco);
    b.addStrut(pe, pe + Vector3(0, 1.4f, 0), 0.03f, 0.025f, 5);
    b.setColour(Cor::kLatao);
    b.addBlob({pe + Vector3(0, 1.43f, 0), {0.05f, 0.05f, 0.05f}, 0, 0, 53, -2});
    b.setColour(Cor::kVermelho);
    const Vector3 pano[] = {pe + Vector3(0, 1.38f, 0), pe + Vector3(0, 1.0f, 0),
                            pe + Vector3(0.05f, 1.16f, 0.55f)};
    b.addDoubleSidedPolygon(pano);
    return b.build();
}

engine::Mesh MalhaDoPassaro() {
    MeshBuilder b;
    // A third spot on the grass, clear of the tree and the flag. Every part of the bird is an
    // offset from this point, so changing it moves the whole bird.
    const Vector3 pe{0.25f, 0, -0.75f};
    b.setColour(Cor::kLaranja);
    for (const float x : {-0.03f, 0.03f}) {
        b.addStrut(pe + Vector3(x, 0, 0), pe + Vector3(x, 0.08f, 0), 0.008f, 0.008f, 3);
    }
    b.setColour(Cor::kBranco);
    b.addBlob({pe + Vector3(0, 0.16f, 0), {0.08f, 0.08f, 0.14f}, 0, 0.05f, 61, -2});
    b.addBlob({pe + Vector3(0, 0.26f, 0.1f), {0.055f, 0.055f, 0.06f}, 0, 0, 62, -2});
    b.setColour(Cor::kPenasClaras);
    for (const float lado : {-1.0f, 1.0f}) {
        const Vector3 asa[] = {pe + Vector3(lado * 0.075f, 0.19f, 0.05f),
                               pe + Vector3(lado * 0.085f, 0.15f, -0.14f),
                               pe + Vector3(lado * 0.07f, 0.12f, 0.02f)};
        b.addDoubleSidedPolygon(asa);
    }
    b.setColour(Cor::kLaranja);
    b.addStrut(pe + Vector3(0, 0.26f, 0.15f), pe + Vector3(0, 0.25f, 0.22f), 0.018f, 0.003f, 4);
    b.setColour(Cor::kEscuro);
    for (const float x : {-0.04f, 0.04f}) {
        b.addBox(pe + Vector3(x, 0.28f, 0.13f), {0.012f, 0.012f, 0.012f});
    }
    return b.build();
}

engine::Mesh MalhaDaPipa() {
    return Construida(Pipa);
}

engine::Mesh MalhaDoDirigivel() {
    return Construida(Dirigivel);
}

// Builds the four meshes once, so that the vultures made from them can share the geometry. The
// order must follow the fields of PecasDoAbutre; false builds the left wing and true the right.
PecasDoAbutre CriarPecasDoAbutre() {
    return {Compartilhar(MalhaDoCorpoDoAbutre()), Compartilhar(MalhaDaCabecaDoAbutre()),
            Compartilhar(MalhaDaAsa(false)), Compartilhar(MalhaDaAsa(true))};
}

// The figure is drawn larger than life, so that the vulture reads from where it appears, 40
// units ahead, and dodging it is a skill; its hit box is the scene's and stays as it is.
void MontarAbutre(engine::Object& abutre, const PecasDoAbutre& pecas) {
    engine::Engine& e = abutre.engine();
    engine::Object& figura = e.createObject("figura", &abutre);
    figura.setLocalScale({kEscalaDoAbutre, kEscalaDoAbutre, kEscalaDoAbutre});
    figura.addComponent<engine::MeshRenderer>(pecas.corpo);
    // The table refers to the meshes in pecas without copying the pointers, which is sound because
    // pecas outlives the loop.
    const struct {
        const char* nome;
        Vector3 junta;
        const MalhaCompartilhada& malha;
    } partes[] = {{"cabeca", kJuntaDaCabeca, pecas.cabeca},
                  {"asa.E", kJuntaDaAsaEsquerda, pecas.asaEsquerda},
                  {"asa.D", kJuntaDaAsaDireita, pecas.asaDireita}};
    for (const auto& parte : partes) {
        engine::Object& filho = e.createObject(parte.nome, &figura);
        // The joint is in the figure's own space, so its scale applies here too: an offset of 0.1
        // puts the part 0.17 from the figure's centre.
        filho.setLocalPosition(parte.junta);
        filho.addComponent<engine::MeshRenderer>(parte.malha);
    }
    abutre.addComponent<AsasDoAbutre>();
}

engine::Mesh MalhaDaPecaDoPersonagem(std::string_view nome) {
    const auto encontrada =
        std::find_if(ESQUELETO_DO_PERSONAGEM.begin(), ESQUELETO_DO_PERSONAGEM.end(),
                     [&](const Articulacao& a) { return a.nome == nome; });
    // A name the skeleton lacks gives an empty mesh rather than an error, so a misspelt joint
    // simply shows nothing.
    if (encontrada == ESQUELETO_DO_PERSONAGEM.end()) {
        return {};
    }
    const Articulacao& a = *encontrada;
    MeshBuilder b;
    if (nome == "tronco") {
        Tronco(b, a);
    } else if (nome == "cabeca") {
        Cabeca(b, a);
    } else if (nome == "vara") {
        Vara(b, a);
    } else if (nome.starts_with("antebraco")) {
        Antebraco(b, a);
    } else if (nome.starts_with("ombro")) {
        b.setColour(CorDaPeca(nome));
        b.addBlob({a.centroDaPeca, a.tamanhoDaPeca * 0.5f, 0, 0, 45, -2});
    } else if (nome.starts_with("pe")) {
        b.setColour(CorDaPeca(nome));
        // The cut at -0.6 gives the shoe a flat sole. In a box 0.1 high the sole is 0.03 below the
        // centre, which is 0.02 above the bottom of the box.
        b.addBlob({a.centroDaPeca, a.tamanhoDaPeca * 0.5f, 0, 0.05f, 46, -0.6f});
    } else {
        // Hips, thighs, shins and upper arms: tapered segments, narrower at the far end.
        b.setColour(CorDaPeca(nome));
        // The hips keep 0.9 of their width at the lower end, while limbs shrink to 0.78.
        Segmento(b, a.centroDaPeca, a.tamanhoDaPeca, nome == "quadril" ? 0.9f : 0.78f, 6);
    }
    return b.build();
}

std::vector<PecaDoPersonagem> CriarPecasDoPersonagem() {
    std::vector<PecaDoPersonagem> pecas;
    pecas.reserve(std::size(ESQUELETO_DO_PERSONAGEM));
    // Going through the skeleton table gives a joint added there a piece without further work: an
    // unfamiliar name gets the plain tapered segment in the trouser colour.
    for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
        pecas.push_back({a.nome, Compartilhar(MalhaDaPecaDoPersonagem(a.nome))});
    }
    return pecas;
}

void VestirPersonagem(engine::Object& figura, const std::vector<PecaDoPersonagem>& pecas) {
    for (const PecaDoPersonagem& peca : pecas) {
        // A figure without this joint is passed over and the other pieces are still fitted. The
        // renderer receives the shared mesh, so one set of pieces can dress several figures.
        if (engine::Object* junta = figura.findChild(peca.articulacao)) {
            junta->addComponent<engine::MeshRenderer>(peca.malha);
        }
    }
}
