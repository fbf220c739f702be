#pragma once

// The commands that treat configurations as data: `channels export` and `channels import` (the
// channel plan as CSV, for spreadsheets), `dump` (the working tables as JSON) and `diff` (the
// settings that differ between two configurations). None of them talks to a radio.

#include <span>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/options.h"

namespace tr8::cli {

inline constexpr std::string_view kExportName = "channels export";
inline constexpr std::string_view kExportUsage = "FICHIER [--sep CAR]";
inline constexpr std::string_view kExportSummary =
    "écrit les 99 canaux de FICHIER en CSV sur la sortie standard (canal, tx_mhz, rx_mhz, "
    "ctcss_tx, ctcss_rx) ; --sep ';' pour un tableur français (virgule décimale)";
inline constexpr std::string_view kExportExample =
    "tr8 channels export FLOTTE.TR8 --sep ';' > plan.csv";

inline constexpr std::string_view kImportName = "channels import";
inline constexpr std::string_view kImportUsage = "FICHIER CSV SORTIE";
inline constexpr std::string_view kImportSummary =
    "reprend dans la configuration de FICHIER les canaux listés dans CSV et écrit SORTIE ; une "
    "seule ligne refusée et rien n'est écrit";
inline constexpr std::string_view kImportExample =
    "tr8 channels import FLOTTE.TR8 plan.csv FLOTTE2.TR8";

inline constexpr std::string_view kDumpName = "dump";
inline constexpr std::string_view kDumpUsage = "FICHIER";
inline constexpr std::string_view kDumpSummary =
    "écrit les tables de travail de FICHIER en JSON, un membre par champ des tables";
inline constexpr std::string_view kDumpExample = "tr8 dump FLOTTE.TR8 > flotte.json";

inline constexpr std::string_view kDiffName = "diff";
inline constexpr std::string_view kDiffUsage = "A B";
inline constexpr std::string_view kDiffSummary =
    "liste les réglages qui diffèrent entre A et B, puis les mots non interprétés qui diffèrent "
    "(sortie 0 égal, 1 différent, 2 comparaison impossible)";
inline constexpr std::string_view kDiffExample = "tr8 diff FLOTTE.TR8 FLOTTE2.TR8";

int RunChannelsExport(const Options& options, std::span<const std::string> args, Output& io);
int RunChannelsImport(const Options& options, std::span<const std::string> args, Output& io);
int RunDump(const Options& options, std::span<const std::string> args, Output& io);
int RunDiff(const Options& options, std::span<const std::string> args, Output& io);

}  // namespace tr8::cli
