<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA">
<context>
    <name>detailedSheduleView</name>
    <message>
        <source>detailedSheduleView.title</source>
        <translation>Запис до лікаря</translation>
    </message>
    <message>
        <source>detailedSheduleView.homeButton.label</source>
        <translation>До розкладу</translation>
    </message>
    <message>
        <source>detailedSheduleView.menuCalloutButton.label</source>
        <translation>Дії</translation>
    </message>
    <message>
        <source>detailedSheduleView.callButton.label</source>
        <translation>Зателефонувати</translation>
    </message>
    <message>
        <source>detailedSheduleView.callButton.label.nomobile</source>
        <translation>Немає мобільного номера</translation>
    </message>
    <message>
        <source>detailedSheduleView.phoneLink.accessible</source>
        <translation>Зателефонувати на стаціонарний %1</translation>
    </message>
    <message>
        <source>detailedSheduleView.mobileLink.accessible</source>
        <translation>Зателефонувати на мобільний %1</translation>
    </message>
    <message>
        <source>detailedSheduleView.call.noDialer</source>
        <translation>На цьому пристрої немає програми для дзвінків. Наберіть номер з телефона.</translation>
    </message>
    <message>
        <source>detailedSheduleView.createPatientCardButton.label</source>
        <translation>Створити картку пацієнта</translation>
    </message>
    <message>
        <source>detailedSheduleView.deleteButton.label</source>
        <translation>Видалити запис</translation>
    </message>
    <message>
        <source>detailedSheduleView.confirmDeleteButton.label</source>
        <translation>Так, видалити</translation>
    </message>
    <message>
        <source>detailedSheduleView.cancelDeletButton.label</source>
        <translation>Залишити</translation>
    </message>
    <message>
        <source>detailedSheduleView.confirmDelete.question</source>
        <translation>Видалити цей запис із розкладу?</translation>
    </message>
    <message>
        <source>detailedSheduleView.primaryPatient.notice</source>
        <translation>Перший візит: картки пацієнта ще немає</translation>
    </message>
    <message>
        <source>detailedSheduleView.birthday.caption</source>
        <translation>Дата народження</translation>
    </message>
    <message>
        <source>detailedSheduleView.phone.caption</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>detailedSheduleView.mobile.caption</source>
        <translation>Мобільний</translation>
    </message>
    <message>
        <source>detailedSheduleView.cardNumber.caption</source>
        <translation>Номер картки</translation>
    </message>
    <message>
        <source>detailedSheduleView.workdescription.caption</source>
        <translation>Запланована робота</translation>
    </message>
    <message>
        <source>detailedSheduleView.comment.caption</source>
        <translation>Коментар до запису</translation>
    </message>
    <message>
        <source>detailedSheduleView.notes.caption</source>
        <translation>Нотатки про пацієнта</translation>
    </message>
    <message numerus="yes">
        <source>detailedSheduleView.age.years</source>
        <translation>
            <numerusform>%n рік</numerusform>
            <numerusform>%n роки</numerusform>
            <numerusform>%n років</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>detailedSheduleView.duration.minutes</source>
        <translation>
            <numerusform>%n хвилина</numerusform>
            <numerusform>%n хвилини</numerusform>
            <numerusform>%n хвилин</numerusform>
        </translation>
    </message>
    <message>
        <source>detailedView.inDoubt.notDeleted</source>
        <translation>Відповідь загубилася, а прийом досі в розкладі: його не видалено. Видалити можна ще раз.</translation>
    </message>
    <message>
        <source>detailedView.inDoubt.unknown</source>
        <translation>Відповідь загубилася, і розклад не вдалося перевірити. Перегляньте розклад, перш ніж видаляти ще раз.</translation>
    </message>
    <message>
        <source>detailedSheduleView.callButton.label.landline</source>
        <translation>Немає мобільного · дзвоніть на телефон нижче</translation>
    </message>
</context>
<context>
    <name>createPatientCardView</name>
    <message>
        <source>createPatientCardView.title</source>
        <translation>Картка пацієнта</translation>
    </message>
    <message>
        <source>createPatientCardView.homeButton.label</source>
        <translation>До запису без збереження</translation>
    </message>
    <message>
        <source>createPatientCardView.saveButton.label</source>
        <translation>Зберегти картку</translation>
    </message>
    <message>
        <source>createPatientCardView.lname.caption</source>
        <translation>Прізвище</translation>
    </message>
    <message>
        <source>createPatientCardView.fname.caption</source>
        <translation>Ім&apos;я</translation>
    </message>
    <message>
        <source>createPatientCardView.sname.caption</source>
        <translation>По батькові</translation>
    </message>
    <message>
        <source>createPatientCardView.dob.caption</source>
        <translation>Дата народження</translation>
    </message>
    <message>
        <source>createPatientCardView.dob.notChosen</source>
        <translation>не вказана</translation>
    </message>
    <message>
        <source>createPatientCardView.sex.caption</source>
        <translation>Стать</translation>
    </message>
    <message>
        <source>createPatientCardView.mphone.caption</source>
        <translation>Мобільний телефон</translation>
    </message>
    <message>
        <source>createPatientCardView.phone.caption</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>createPatientCardView.comment.caption</source>
        <translation>Коментар</translation>
    </message>
    <message>
        <source>createPatientCardView.cardNumber.caption</source>
        <translation>Картка №</translation>
    </message>
    <message>
        <source>createPatientCardView.lnameValidator.error</source>
        <translation>Вкажіть прізвище</translation>
    </message>
    <message>
        <source>createPatientCardView.fnameValidator.error</source>
        <translation>Вкажіть ім&apos;я</translation>
    </message>
</context>
<context>
    <name>SexToggleSwitchSkin</name>
    <message>
        <source>female</source>
        <translation>Жінка</translation>
    </message>
    <message>
        <source>male</source>
        <translation>Чоловік</translation>
    </message>
</context>
<context>
    <name>settingsView</name>
    <message>
        <source>settingsView.title</source>
        <translation>Налаштування</translation>
    </message>
    <message>
        <source>settingsView.homeButton.label</source>
        <translation>Назад без збереження</translation>
    </message>
    <message>
        <source>settingsView.serverAddress.caption</source>
        <translation>Адреса сервера клініки</translation>
    </message>
    <message>
        <source>settingsView.serverAddress.hint</source>
        <translation>вузол[:порт]/шлях; https:// перед ним для шифрування</translation>
    </message>
    <message>
        <source>settingsView.quellonModeButton.label</source>
        <translation>Перейти на демонстраційний сервер</translation>
    </message>
    <message>
        <source>settingsView.locale.caption</source>
        <translation>Мова</translation>
    </message>
    <message>
        <source>settingsView.room.caption</source>
        <translation>Кабінет за замовчуванням</translation>
    </message>
    <message>
        <source>settingsView.workTime.caption</source>
        <translation>Робочі години</translation>
    </message>
    <message>
        <source>settingsView.startWorkTime.caption</source>
        <translation>Початок</translation>
    </message>
    <message>
        <source>settingsView.endWorkTime.caption</source>
        <translation>Кінець</translation>
    </message>
    <message>
        <source>settingsView.saveSettingsButton.label</source>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>settingsView.busy.label</source>
        <translation>Завантаження кабінетів…</translation>
    </message>
    <message>
        <source>settingsView.roomsRetryButton.label</source>
        <translation>Завантажити кабінети ще раз</translation>
    </message>
    <message>
        <source>settingsView.keepDaysSwitch.label</source>
        <translation>Зберігати мої дні на цьому пристрої</translation>
    </message>
    <message>
        <source>settingsView.keepDays.hint</source>
        <translation>Сьогоднішній день і дні поруч лишаються доступними без мережі, у зашифрованому вигляді; вихід із системи їх видаляє.</translation>
    </message>
</context>
</TS>
