// SPDX-License-Identifier: GPL-2.0-or-later
#include "startplaces.h"

#include "errors.h"
#include "officefolder.h"
#include "startuplog.h"
#include "taxisettings.h"

namespace StartPlaces {

Office settle(const QString& settingsOption, const QString& folderOption)
{
    // Taken as an absolute path now: the office folder below becomes the working folder.
    const QString settings = TaxiSettingsStore::namedFile(settingsOption);
    if (const QString missing = TaxiSettingsStore::missingNamedFile(settingsOption); !missing.isEmpty())
        throw AppError(missing);
    if (!settings.isEmpty())
        TaxiSettingsStore::useNamedFile(settings);
    Office office;
    office.folder = OfficeFolder::choose(folderOption, TaxiSettingsStore::officeFolder());
    // Skipping prepare for an empty folder also leaves the working folder as it was.
    if (!office.folder.isEmpty()) {
        office.newData = OfficeFolder::prepare(office.folder);
        qCInfo(startupLog) << "office folder" << office.folder << (office.newData ? "made" : "found");
    }
    return office;
}

} // namespace StartPlaces
