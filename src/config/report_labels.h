/*
 * Holds the French names of the settings as compile-time string views, grouped as channels,
 * selective calling, functions, and display and model. Texts with accented letters pass through
 * the `_cp` literal, while plain ASCII ones need no conversion because CP437 shares those codes.
 * Each view refers to static storage, so callers can keep it without copying or freeing anything.
 * The constants carry no values and no link to a field: the code that uses them pairs label and
 * setting.
 */
#pragma once

// The report's labels of the settings, as the report prints them but without the blanks and the
// colon that line them up: for texts that name one setting elsewhere (a list of differences).
// CP437.

#include <string_view>

#include "platform/cp437.h"

namespace tr8::config::labels {

using namespace platform::literals;

// Channels.
inline constexpr std::string_view kChannelCount = "Nombre de canaux";
// An "é" takes two bytes in UTF-8 but one in CP437. With one byte per character, size() is also
// the width on the screen, so a new label with an accent needs the suffix.
inline constexpr std::string_view kPreferredChannel = "Canal préférentiel"_cp;
// Ends without a blank, so any space before the number has to come from the caller.
inline constexpr std::string_view kChannel = "canal n°"_cp;  // followed by the number
inline constexpr std::string_view kTxFrequency = "Fréquence d'émission en Mhz"_cp;
inline constexpr std::string_view kRxFrequency = "Fréquence de réception en Mhz"_cp;
inline constexpr std::string_view kTxCtcss = "CTCSS en émission"_cp;
inline constexpr std::string_view kRxCtcss = "CTCSS en réception"_cp;

// Selective calling.
inline constexpr std::string_view kSelCallPresent = "Présence d'appels sélectifs"_cp;
inline constexpr std::string_view kMonoTone = "MONO TON";
inline constexpr std::string_view kFirstToneTime = "durées (en ms) du ton 1"_cp;
// Continues the label above and has neither the noun nor the unit: shown alone, it does not say
// that it means durations in ms.
inline constexpr std::string_view kOtherToneTime = "des autres tons";
inline constexpr std::string_view kGapTime = "durée du blanc de modulation (en ms)"_cp;
inline constexpr std::string_view kCallTrain = "Train appel";
inline constexpr std::string_view kEeaForCcir = "Standard EEA pour CCIR";
inline constexpr std::string_view kRelayCheck = "Vérif du déclenchement relais"_cp;
inline constexpr std::string_view kReturnCallSequence = "Séquence de retour appel"_cp;
inline constexpr std::string_view kGroupTone = "Tonalité de groupe"_cp;
inline constexpr std::string_view kGroupSend = "Envoi d'appel de groupe";
inline constexpr std::string_view kGroupDecode = "Décodage d'appel de groupe"_cp;
inline constexpr std::string_view kGeneralCall = "Appel général"_cp;
inline constexpr std::string_view kStatusTone = "Ton utilisé pour les codes d'état"_cp;
inline constexpr std::string_view kStatusSend = "Emission de codes d'état"_cp;
inline constexpr std::string_view kStatusDecode = "Décodage de codes d'état"_cp;
// Return calls also appear in kReturnCallSequence and kOnReturnCallDecoded; the three texts name
// different settings and are not interchangeable.
inline constexpr std::string_view kFleetReturnCall = "Retour d'appel sur appel de flotte";
inline constexpr std::string_view kAudioOnSelCall = "Ouverture BF sur récep. d'un A. S."_cp;

// Functions.
inline constexpr std::string_view kStandbySequence = "Séquence émise en veille"_cp;
inline constexpr std::string_view kComSequence = "Séquence émise en com."_cp;
inline constexpr std::string_view kCarrierOverride = "Surpassement porteuse";
// Begins with the whole text of kCarrierOverride, so a lookup by label must compare complete
// texts, not prefixes.
inline constexpr std::string_view kOverrideAutomatic = "Surpassement porteuse automatique";
inline constexpr std::string_view kTxOnBusy = "Passage en émission avec OC"_cp;
inline constexpr std::string_view kRogerBeep = "Rogerbeep";
// A heading in capitals: the "Par ..." and "A la fin ..." labels that follow name the events and
// say little without it.
inline constexpr std::string_view kComStart = "MISE EN COMMUNICATION";
// The escaped quote is part of the text, here and in the other labels that have one; a search with
// an apostrophe in its place finds nothing.
inline constexpr std::string_view kOnCallReceived = "Par réception d\"un appel"_cp;
inline constexpr std::string_view kAfterRinging = "A la fin de la sonnerie";
inline constexpr std::string_view kOnIndividualCall = "Par lancement appel individuel";
inline constexpr std::string_view kOnReturnCallDecoded = "Par décodage du retour d\"appel"_cp;
inline constexpr std::string_view kOnPtt = "Par appui sur alternat";
inline constexpr std::string_view kOnBusyReceived = "Par réception occupation canal"_cp;
// The second heading, for the labels on how a communication ends. "Par appui sur HP" below it and
// "Par appui sur alternat" above belong to different headings, so a list that mixes them should
// show the heading too.
inline constexpr std::string_view kComEnd = "FIN DE COMMUNICATION";
inline constexpr std::string_view kEndBusyWait = "Délai maximal d'attente d'OC"_cp;
inline constexpr std::string_view kEndOnSequence = "Par séquence reçue"_cp;
inline constexpr std::string_view kEndOnHpKey = "Par appui sur HP";
// The unit is part of the label, so the number shown beside it has to be in seconds already.
inline constexpr std::string_view kAntiBabble = "Durée tempo anti bavard (s)"_cp;
inline constexpr std::string_view kRingIndividual = "Durée sonnerie appel indiv. (s)"_cp;
inline constexpr std::string_view kRingGroup = "Durée sonnerie appel collectif (s)"_cp;
inline constexpr std::string_view kRingReturn = "Retour sonnerie";
inline constexpr std::string_view kBeepInterval = "Durée intervalle entre 2 beeps (s)"_cp;
inline constexpr std::string_view kVolume = "Volume BF";
inline constexpr std::string_view kHorn = "Klaxon";
inline constexpr std::string_view kSpeaker = "Haut parleur";
inline constexpr std::string_view kOnOffKey = "Marche/arrêt"_cp;
inline constexpr std::string_view kEconomy = "Fonctionnement économique"_cp;
// These two delays are in milliseconds, unlike the durations in seconds above.
inline constexpr std::string_view kSynthTxDelay = "Tempo lors de l'émission (ms)"_cp;
inline constexpr std::string_view kSynthRxDelay = "Tempo lors de la réception (ms)"_cp;
inline constexpr std::string_view kScanning = "Scanning";
inline constexpr std::string_view kStopTone = "Tonalité d\"arrêt du scanning"_cp;
// In milliseconds, while the listening time just below is in seconds: the two values cannot share
// one formatting step without regard to the unit.
inline constexpr std::string_view kToneWait = "Durée de l\"attente de la tonalité (ms)"_cp;
inline constexpr std::string_view kListenTime = "Durée de l\"écoute du canal (s)"_cp;
inline constexpr std::string_view kAtPowerOn = "Présence à la mise ss tension"_cp;
// Written "Arret" without the circumflex, so it is plain ASCII and needs no suffix, unlike "arrêt"
// in kStopTone.
inline constexpr std::string_view kStopByPtt = "Arret du scan. par alternat";
// Here the quotes enclose a name, "incrément canal", and do not stand inside a word.
inline constexpr std::string_view kStopByIncrement = "Arret du scan. par \"incrément canal\""_cp;
inline constexpr std::string_view kResumeByIncrement =
    "Reprise du scan. par \"incrément canal\""_cp;
inline constexpr std::string_view kResumeOnBusyLoss = "Reprise scan. par perte OC";

// Display and model.
inline constexpr std::string_view kDisplay = "display";
inline constexpr std::string_view kCallButton = "Bouton d'appel actif";
// The text is the bare word "type", although the constant speaks of the model; a list without
// headings may need more context around it.
inline constexpr std::string_view kModel = "type";

}  // namespace tr8::config::labels
